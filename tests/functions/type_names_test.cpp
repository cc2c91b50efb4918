// The type names live in static data, which a reset of the machine rebuilds:
// they must still read correctly after one, whatever now occupies the place
// where they were.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "functions/type_names.h"
#include "runtime/convert.h"
#include "tests/support/test_machine.h"
#include "tests/support/value_builders.h"

namespace {

std::string text(Descriptor s) { return std::string(string_chars(s)); }

TEST(TypeNames, NameEveryValueType) {
  bring_up_test_machine();
  using namespace test_values;
  EXPECT_EQ(text(type_name_of(string("x"))), "string");
  EXPECT_EQ(text(type_name_of(null_desc())), "null");
  EXPECT_EQ(text(type_name_of(int_desc(3))), "integer");
  EXPECT_EQ(text(type_name_of(real(1.5))), "real");
  EXPECT_EQ(text(type_name_of(cset("ab"))), "cset");
  EXPECT_EQ(text(type_name_of(file("f"))), "file");
  EXPECT_EQ(text(type_name_of(procedure("p", 0, 0))), "procedure");
  EXPECT_EQ(text(type_name_of(list(std::vector<Descriptor>{}))), "list");
  EXPECT_EQ(text(type_name_of(table())), "table");
  EXPECT_EQ(text(type_name_of(set(0))), "set");
  EXPECT_EQ(text(type_name_of(coexpr(2, 0))), "co-expression");
  EXPECT_EQ(text(type_name_of(external(4))), "external");
  EXPECT_EQ(text(type_name_of(record(procedure("point", 2, DYNAMIC_RECORD), {int_desc(1), int_desc(2)}))),
            "point");
}

TEST(TypeNames, SurviveAResetOfTheStaticArea) {
  bring_up_test_machine();
  const Descriptor before = type_name_of(int_desc(1));
  ASSERT_EQ(text(before), "integer");
  bring_up_test_machine();
  // Whatever is allocated now may lie where the names were.
  const Addr junk = static_alloc(4096);
  std::memset(arena_range(junk, 4096), 'j', 4096);
  EXPECT_EQ(text(type_name_of(int_desc(1))), "integer");
  EXPECT_EQ(text(type_name_of(str_desc(0, 0))), "string");
}

}  // namespace
