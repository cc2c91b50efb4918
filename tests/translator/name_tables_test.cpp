// The keyword and built-in function tables: the numbers are part of the icode
// format, so a slip here would call the wrong routine at run time.
#include <gtest/gtest.h>

#include "tools/translator/builtin_names.h"
#include "tools/translator/keyword_table.h"

namespace {

// The expected numbers are written out by hand, so a row moved or dropped in the keyword table
// shows up here as a changed number. Numbers 14 and 23 have no row: "fail" and "null" sort at
// those two places and are checked further down by their own actions instead.
TEST(NameTables, KeywordNumbers) {
  struct Case {
    const char* name;
    int number;
  } cases[] = {
      {"ascii", 1},      {"clock", 2},      {"collections", 3}, {"cset", 4},       {"current", 5},
      {"date", 6},       {"dateline", 7},   {"digits", 8},      {"error", 9},      {"errornumber", 10},
      {"errortext", 11}, {"errorvalue", 12}, {"errout", 13},    {"features", 15},  {"file", 16},
      {"host", 17},      {"input", 18},     {"lcase", 19},      {"level", 20},     {"line", 21},
      {"main", 22},      {"output", 24},    {"pos", 25},        {"random", 26},    {"regions", 27},
      {"source", 28},    {"storage", 29},   {"subject", 30},    {"time", 31},      {"trace", 32},
      {"ucase", 33},     {"version", 34},
  };
  for (const Case& c : cases) {
    const KeywordInfo* k = find_keyword(c.name);
    // ASSERT rather than EXPECT: a missing keyword ends the test before k is dereferenced.
    ASSERT_NE(k, nullptr) << c.name;
    EXPECT_EQ(k->action, KeywordAction::Instruction) << c.name;
    EXPECT_EQ(k->number, c.number) << c.name;
  }
  EXPECT_EQ(find_keyword("fail")->action, KeywordAction::Fail);
  EXPECT_EQ(find_keyword("null")->action, KeywordAction::PushNull);
  // Lookup is case-sensitive, and a name that is not a keyword gives a null pointer.
  EXPECT_EQ(find_keyword("Pos"), nullptr);
  EXPECT_EQ(find_keyword("nothing"), nullptr);
}

// Samples are checked in both directions, name to number and number to name, so the two lookups
// cannot drift apart.
TEST(NameTables, BuiltinNumbers) {
  struct Case {
    const char* name;
    int number;
  } cases[] = {
      {"abs", 1},   {"image", 21},  {"map", 30},    {"tab", 59},       {"upto", 63},     {"write", 65},
      {"writes", 66}, {"getch", 67}, {"Int86", 70}, {"GetSpace", 73},  {"OutPort", 76},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(builtin_number(c.name), c.number) << c.name;
    EXPECT_EQ(builtin_name(c.number), c.name);
  }
  // Zero means "no such built-in", so real numbers start at 1. Case matters here too: "Int86" is
  // 70 but "int86" is not found.
  EXPECT_EQ(builtin_number("int86"), 0);
  EXPECT_EQ(builtin_number("main"), 0);
  // 66 and 67 are the two sides of the border between standard functions and extensions.
  EXPECT_TRUE(builtin_is_extension(67));
  EXPECT_FALSE(builtin_is_extension(66));
  // Alphabetical within the standard functions.
  for (int i = 1; i < BUILTIN_STANDARD_COUNT; ++i) EXPECT_LT(builtin_name(i), builtin_name(i + 1));
}

}  // namespace
