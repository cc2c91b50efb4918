// The sort order of values.
#include "runtime/ordering.h"

#include "tests/structures/structures_fixture.h"

namespace structures_test {
namespace {
using namespace test_values;

// Checks the sort order through three calls: order gives the rank of a type, anycmp compares two
// values, and compare_csets compares two csets. Values of different types are settled by rank,
// values of one type by content or creation order. The comparisons are expected to give exactly
// -1, 0 or 1.
class OrderingTest : public StructuresTest {};

TEST_F(OrderingTest, TypesRankInTheSortOrder) {
  const Descriptor ranked[] = {null_desc(),  int_desc(3),  real(2.5), string("s"),
                               cset("c"),    coexpr(1, 0), file("f"), procedure("p", 0, 0),
                               empty_list(), table(),      set(0),    record(procedure("r", 0, DYNAMIC_RECORD), {}),
                               external(8)};
  for (int i = 0; i < 13; ++i) {
    EXPECT_EQ(order(ranked[i]), i);
    // Neighbours are compared both ways round, so a comparison that ignores operand order fails
    // here. The first entry has no left neighbour.
    if (i > 0) {
      EXPECT_EQ(anycmp(ranked[i - 1], ranked[i]), -1) << i;
      EXPECT_EQ(anycmp(ranked[i], ranked[i - 1]), 1) << i;
    }
  }
}

TEST_F(OrderingTest, ValuesOfOneTypeCompareByValueOrByCreation) {
  struct Case {
    Descriptor a, b;
    int expected;
  };
  // Both lists are empty, so content cannot separate them. Declarators are initialised left to
  // right, which makes first the older one.
  const Descriptor first = empty_list(), second = empty_list();
  const Case cases[] = {
      {int_desc(3), real(2.5), -1},     // integers before reals
      {string("10"), string("9"), -1},  // strings by characters
      {string("b"), string("abc"), 1},
      {string("z"), string("\x80"), -1},  // unsigned characters
      {null_desc(), null_desc(), 0},
      {int_desc(2147483647), int_desc(-1), 1},
      {int_desc(INT32_MIN), int_desc(INT32_MAX), -1},
      {real(-0.5), real(0.25), -1},
      {real(1.5), real(1.5), 0},
      {first, second, -1},  // creation order
      {second, second, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(anycmp(c.a, c.b), c.expected) << anycmp(c.a, c.b);
}

TEST_F(OrderingTest, CsetsCompareAsTheirMemberStrings) {
  struct Case {
    const char *a, *b;
    int expected;
  };
  // A proper prefix sorts first, as "a" before "ab". Otherwise the first differing member decides:
  // "ad" follows "abc" because d is above b.
  const Case cases[] = {
      {"ab", "b", -1}, {"b", "ab", 1},    {"a", "ab", -1},  {"ab", "a", 1},    {"", "x", -1},
      {"x", "", 1},    {"abc", "abc", 0}, {"ad", "abc", 1}, {"abc", "ad", -1}, {"", "", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare_csets(cset(c.a), cset(c.b)), c.expected) << c.a << " " << c.b;
    EXPECT_EQ(anycmp(cset(c.a), cset(c.b)), c.expected) << c.a << " " << c.b;
  }
  const Descriptor same = cset("q");
  EXPECT_EQ(compare_csets(same, same), 0);
}

TEST_F(OrderingTest, VariablesHaveNoPlaceInTheOrder) {
  // order must not return here: end_status catches the end of the program and gives its exit
  // status.
  EXPECT_EQ(end_status([] { order(variable_holding(int_desc(1))); }), 1);
  EXPECT_NE(last_stderr().find("order: unknown datatype."), std::string::npos) << last_stderr();
}

}  // namespace
}  // namespace structures_test
