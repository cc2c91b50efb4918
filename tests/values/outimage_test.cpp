// outimage, the diagnostic image: shortened strings and csets, structures one
// level deep, and variables; and write_string.
#include "runtime/image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/support/test_machine.h"
#include "tests/support/value_builders.h"

using namespace test_values;

namespace {
// gtest makes a new fixture for each test, so the machine is brought up before every test body;
// the builders are called only from those bodies, after it.
class Outimage : public ::testing::Test {
 protected:
  void SetUp() override { bring_up_test_machine(); }
};

// Runs outimage on a captured stream and returns the text. Restriction 0 prints a value as at the
// top level and 1 as inside a structure: a list of 1 and 2 gives [1,2] with 0 and list(2) with 1.
std::string out(Descriptor d, int restriction = 0) {
  return captured([&](std::FILE* f) { outimage(f, d, restriction); });
}

// Both ends are included, so integers(1, 2) gives two descriptors; a from greater than to gives an
// empty vector.
std::vector<Descriptor> integers(int from, int to) {
  std::vector<Descriptor> v;
  for (int i = from; i <= to; ++i) v.push_back(int_desc(i));
  return v;
}

// make is a function, not a ready descriptor, so that the value is built only when its row is
// reached, just before outimage reads it.
struct Case {
  const char* what;
  std::function<Descriptor()> make;
  std::string image;
  int restriction = 0;
};

// EXPECT_EQ does not return on failure, so one failing row leaves the later rows to run.
void expect_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) EXPECT_EQ(out(c.make(), c.restriction), c.image) << c.what;
}
}  // namespace

// The dots replace what follows the sixteenth character and stand inside the quotes. Only the
// delimiter in use is escaped: a cset escapes ' and leaves " alone. The byte 0xc8 is 200, printed
// in octal as \310. The keyword name belongs to the one block in sdata; a cset built from the same
// letters prints its members.
TEST_F(Outimage, StringsAndCsetsShowSixteenAtMost) {
  expect_cases({
      {"16 characters", [] { return string("abcdefghijklmnop"); }, R"("abcdefghijklmnop")"},
      {"17 characters", [] { return string("abcdefghijklmnopq"); }, R"("abcdefghijklmnop...")"},
      {"40 characters", [] { return string(std::string(40, 'x')); }, "\"" + std::string(16, 'x') + "...\""},
      {"escapes", [] { return string("a\"b\n\xc8"); }, R"("a\"b\n\310")"},
      {"16 members", [] { return cset("abcdefghijklmnop"); }, "'abcdefghijklmnop'"},
      {"17 members", [] { return cset("abcdefghijklmnopq"); }, "'abcdefghijklmnop...'"},
      {"quote member", [] { return cset("\"'"); }, R"('"\'')"},
      {"named cset", [] { return block_desc(TAG_CSET, sdata.ucase_cset); }, "&ucase"},
      {"computed letters", [] { return cset("ABCDEFGHIJKLMNOPQRSTUVWXYZ"); }, "'ABCDEFGHIJKLMNOP...'"},
  });
}

// A null prints as &null at the top but as nothing inside a structure. File and procedure names
// come without quotes, so a " in them stays bare while backslash and newline are still escaped.
// For externals, 0x12345 keeps 0x2345, which is 9029, and 0xFFFF reads as -1.
TEST_F(Outimage, SimpleValues) {
  expect_cases({
      {"null at the top", [] { return null_desc(); }, "&null"},
      {"null inside", [] { return null_desc(); }, "", 1},
      {"integer", [] { return int_desc(-12); }, "-12"},
      {"real", [] { return real(100000.0); }, "1.e5"},
      {"&errout", [] { return block_desc(TAG_FILE, sdata.errout_file); }, "&errout"},
      {"file", [] { return file("a\\b\"c"); }, R"(file(a\\b"c))"},
      {"built-in", [] { return procedure("write", -1, DYNAMIC_BUILTIN); }, "function write"},
      {"procedure", [] { return procedure("p", 1, 0); }, "procedure p"},
      {"escaped name", [] { return procedure("p\n\"", 1, 0); }, "procedure p\\n\""},
      {"constructor", [] { return procedure("point", 2, DYNAMIC_RECORD); }, "record constructor point"},
      {"table", [] {
         const Descriptor t = table();
         // Both entries hold the value 1, so the 2 in the image counts entries, not distinct
         // values.
         table_insert(t, int_desc(1), 1, int_desc(1));
         table_insert(t, int_desc(2), 2, int_desc(1));
         return t;
       }, "table(2)"},
      {"set", [] { return set(1); }, "set(1)"},
      {"co-expression", [] { return coexpr(3, 2); }, "co-expression #3"},
      {"external", [] { return external(0x12345); }, "external(9029)"},  // low 16 bits, signed
      {"external, negative", [] { return external(0xFFFF); }, "external(-1)"},
  });
}

// Up to six elements are shown whole; from seven on, the first three and last three remain, so
// seven elements lose just the fourth.
TEST_F(Outimage, Lists) {
  expect_cases({
      {"two", [] { return list(integers(1, 2)); }, "[1,2]"},
      {"empty", [] { return list(std::vector<Descriptor>{}); }, "[]"},
      {"with null", [] { return list({int_desc(1), null_desc(), int_desc(3)}); }, "[1,,3]"},
      {"six", [] { return list(integers(1, 6)); }, "[1,2,3,4,5,6]"},
      {"seven", [] { return list(integers(1, 7)); }, "[1,2,3,...,5,6,7]"},
      {"ten", [] { return list(integers(1, 10)); }, "[1,2,3,...,8,9,10]"},
      {"over blocks", [] {
         // The nine elements lie in blocks of 2, 0, 3, 0 and 4. The first three cross an empty
         // block, and the last three start at the second element of the final block, so neither
         // end may assume full or non-empty blocks.
         return list(std::vector<std::vector<Descriptor>>{integers(1, 2), {}, integers(3, 5), {}, integers(6, 9)});
       }, "[1,2,3,...,7,8,9]"},
      {"inner lists", [] {
         // An inner list shrinks to its size, but an empty one stays [] and a string is still
         // quoted.
         return list({list(integers(1, 3)), list(std::vector<Descriptor>{}), string("s")});
       }, R"([list(3),[],"s"])"},
      {"inside a structure", [] { return list(integers(1, 2)); }, "list(2)", 1},
      {"empty inside", [] { return list(std::vector<Descriptor>{}); }, "[]", 1},
  });
}

// Fields are printed at the top level and only counted inside a structure. Without fields both
// forms are the same, with empty parentheses and no 0.
TEST_F(Outimage, Records) {
  const Descriptor point = procedure("point", 2, DYNAMIC_RECORD);
  const Descriptor empty = procedure("nothing", 0, DYNAMIC_RECORD);
  expect_cases({
      {"top level", [&] { return record(point, {int_desc(1), int_desc(2)}); }, "record point(1,2)"},
      {"in a list", [&] { return list({record(point, {int_desc(1), int_desc(2)})}); }, "[record point(2)]"},
      {"null fields", [&] { return record(point, {null_desc(), null_desc()}); }, "record point(,)"},
      {"no fields", [&] { return record(empty, {}); }, "record nothing()"},
      {"no fields inside", [&] { return record(empty, {}); }, "record nothing()", 1},
      {"list field", [&] { return record(point, {list(integers(1, 9)), list(std::vector<Descriptor>{})}); },
       "record point(list(9),[])"},
  });
}

// Positions count from 1, and [p+:n] is followed by a value only if the base is a string and p - 1
// + n is at most its length. For "abcdef", 7+:0 gives 6 and fits, while 5+:3 gives 7 and does not.
// A length of 1 drops the +: part. A nested substring shows the inner one's value, "bcde", as its
// base.
TEST_F(Outimage, Variables) {
  const Descriptor abcdef = variable_holding(string("abcdef"));
  expect_cases({
      {"plain", [] { return variable_holding(int_desc(5)); }, "(variable = 5)"},
      {"plain null", [] { return variable_holding(null_desc()); }, "(variable = &null)"},
      {"plain list", [] { return variable_holding(list(integers(1, 2))); }, "(variable = [1,2])"},
      {"keyword", [] { return keyword_var(sdata.kw_pos); }, "&pos = 1"},
      {"substring", [&] { return substring_var(abcdef, 2, 3); }, R"("abcdef"[2+:3] = "bcd")"},
      {"one character", [&] { return substring_var(abcdef, 6, 1); }, R"("abcdef"[6] = "f")"},
      {"empty substring", [&] { return substring_var(abcdef, 7, 0); }, R"("abcdef"[7+:0] = "")"},
      {"no longer fits", [&] { return substring_var(abcdef, 5, 3); }, R"("abcdef"[5+:3])"},
      {"base not a string", [] { return substring_var(variable_holding(int_desc(123)), 1, 2); }, "123[1+:2]"},
      {"long substring", [] { return substring_var(variable_holding(string(std::string(30, 'y'))), 1, 20); },
       "\"" + std::string(16, 'y') + "...\"[1+:20] = \"" + std::string(16, 'y') + "...\""},
      {"nested", [&] { return substring_var(substring_var(abcdef, 2, 4), 2, 2); }, R"("bcde"[2+:2] = "cd")"},
  });
}

TEST_F(Outimage, SubstringOfTheSubject) {
  // The value is stored straight into the keyword's block. As the base of a substring the keyword
  // shows its name, not "hello", though the result "ell" is taken from that value.
  arena_at<KeywordVarBlock>(sdata.kw_subject)->value = string("hello");
  EXPECT_EQ(out(substring_var(keyword_var(sdata.kw_subject), 2, 3)), R"(&subject[2+:3] = "ell")");
  EXPECT_EQ(out(keyword_var(sdata.kw_subject)), R"(&subject = "hello")");
}

TEST_F(Outimage, TableElementVariables) {
  const Descriptor t = table(int_desc(0));
  const Descriptor present = string("k");
  table_insert(t, present, 108, string("value"));
  // Making this variable adds no entry: the image below still counts one, the entry for "k".
  const Descriptor absent = table_elem_var(t, string("z"), 123);
  EXPECT_EQ(out(absent), R"(table(1)["z"])");

  // A variable for a key that is in the table (here under an equal string).
  const Descriptor lookup = table_elem_var(t, string("k"), 108);
  // Even with the key present, the variable itself prints as table and key; the stored value shows
  // only when a substring uses the variable as its base.
  EXPECT_EQ(out(lookup), R"(table(1)["k"])");
  EXPECT_EQ(out(substring_var(lookup, 2, 2)), R"("value"[2+:2] = "al")");
  EXPECT_EQ(out(substring_var(absent, 1, 1)), "0[1]");  // the default is no string

  // Once the block has become the element, its value is shown.
  auto* block = arena_at<TableElemVarBlock>(absent.val);
  // The block is changed in place and the descriptor stays as it was, so the same call now gives
  // different text.
  block->kind = TC_TABLE_ELEM;
  block->value = int_desc(77);
  EXPECT_EQ(out(absent), "77");
}

// The rows share one address and differ only in the tag, so the tag alone selects the text.
TEST_F(Outimage, InternalKindsByBlockName) {
  expect_cases({
      {"table element", [] { return block_desc(TAG_TABLE_ELEM, 0x2000); }, "table element"},
      {"list element", [] { return block_desc(TAG_LIST_ELEM, 0x2000); }, "list element"},
      {"set element", [] { return block_desc(TAG_SET_ELEM, 0x2000); }, "set elememt"},
      {"refresh block", [] { return block_desc(TAG_REFRESH, 0x2000); }, "refresh block"},
      {"unassigned code", [] { return block_desc(pointer_tag(2), 0x2000); }, "illegal object"},
  });
}

TEST_F(Outimage, DamagedVariableChainsEnd) {
  // A variable that designates itself: the image stops instead of recursing.
  const Addr cell = static_alloc(8);
  // The cell has to exist before it can hold a descriptor with its own address.
  store_desc(cell, var_desc(cell));
  const std::string text = out(var_desc(cell));
  // "(variable = " has 12 characters, so 24 cover two levels. The depth at which the image stops
  // is left open; only the dots must appear.
  EXPECT_EQ(text.substr(0, 24), "(variable = (variable = ");
  EXPECT_NE(text.find("..."), std::string::npos);
}

using OutimageDeathTest = Outimage;

// Each statement runs in a child process, which must exit with status 1 and the message on stderr.
// The second case puts a known type code under the wrong kind of tag.
TEST_F(OutimageDeathTest, UnknownTypesAreInternalErrors) {
  EXPECT_EXIT(out(block_desc(pointer_tag(20), 0x2000)), ::testing::ExitedWithCode(1), "outimage: unknown type");
  EXPECT_EXIT(out(block_desc(trapped_tag(TC_LIST), 0x2000)), ::testing::ExitedWithCode(1), "outimage: unknown type");
}

// Unlike the image, the text has no quotes or escapes, and 0xc8 goes out as a single byte.
TEST_F(Outimage, WriteStringIsRaw) {
  const Descriptor s = string("a\"b\n\xc8");
  std::string written = captured([&](std::FILE* f) { EXPECT_EQ(write_string(f, s), RC_OK); });
  EXPECT_EQ(written, "a\"b\n\xc8");
  written = captured([&](std::FILE* f) { EXPECT_EQ(write_string(f, string("")), RC_OK); });
  EXPECT_EQ(written, "");
}

TEST_F(Outimage, WriteStringReportsStreamErrors) {
  // A stream opened for reading refuses writes, which gives an error without needing a full disk.
  std::FILE* read_only = std::fopen("/dev/null", "r");
  ASSERT_NE(read_only, nullptr);
  // This failure comes first, so the empty write after it must return RC_OK on a stream that has
  // already failed.
  EXPECT_EQ(write_string(read_only, string("x")), RC_IO_ERROR);
  EXPECT_EQ(write_string(read_only, string("")), RC_OK);  // nothing written, nothing checked
  std::fclose(read_only);
}
