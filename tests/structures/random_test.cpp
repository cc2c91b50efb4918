// The random generator and random selection ?x.
#include "operators/random.h"

#include "functions/builtins.h"
#include "operators/operators.h"
#include "runtime/convert.h"
#include "runtime/variables.h"
#include "tests/structures/structures_fixture.h"

namespace structures_test {
namespace {
using namespace test_values;

// Seeds the random keyword with a known state, draws, and compares states and selections with
// values worked out in advance. A draw replaces the state and gives a fraction below 1; the
// fraction times the number of elements, rounded down, is the index selected. The expected
// selections therefore depend on the seed and on every earlier draw, so the tests reseed before
// each new sequence.
class RandomTest : public StructuresTest {
 protected:
  // Writes the keyword's block directly, so the next draw depends on v alone.
  static void set_random(int32_t v) { arena_at<KeywordVarBlock>(sdata.kw_random)->value = int_desc(v); }
  static int32_t random_value() { return int_val(keyword_value(sdata.kw_random)); }
  Descriptor select(Descriptor x) { return result_of(op_random_element, {x, null_desc()}); }
  // deref replaces its operand, so it works on this by-value copy and the caller's variable stays
  // usable for an assignment.
  static Descriptor value_of(Descriptor v) {
    EXPECT_EQ(deref(&v), RC_OK);
    return v;
  }
};

TEST_F(RandomTest, TheGeneratorRunsThroughItsFixedSequence) {
  set_random(0);
  const int32_t expected[] = {453816694, 885666996, 678165018, 1096161928, 905669982, 656467580};
  for (int32_t e : expected) {
    const double r = random_step();
    EXPECT_EQ(random_value(), e);
    // The scale is written out instead of using RAND_SCALE, so a change to that constant shows up
    // here. The first state gives about 0.2113.
    EXPECT_DOUBLE_EQ(r, e * 4.65661286e-10);
  }
  set_random(-1);  // any 32-bit value; the top bit is dropped
  random_step();
  EXPECT_EQ(random_value(), 1497785097);
  // The largest state stays below 1.
  EXPECT_LT(0x7FFFFFFF * RAND_SCALE, 1.0);
}

TEST_F(RandomTest, IntegersSelectFromOneToN) {
  set_random(0);
  // The first draw, 0.2113 times 10, rounds down to 2 and gives 3; the second, 0.4124, gives 5.
  for (int32_t e : {3, 5, 4, 6, 5, 4}) EXPECT_EQ(select(int_desc(10)), int_desc(e));
  // With one candidate the index is 0 whatever the draw, but the state still moves on, hence the
  // new seed below.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(select(int_desc(1)), int_desc(1));
  set_random(0);
  // Zero selects no integer: the result is the drawn fraction itself.
  const Descriptor r = select(int_desc(0));
  ASSERT_EQ(r.tag, TAG_REAL);
  EXPECT_DOUBLE_EQ(real_of(r), 453816694 * 4.65661286e-10);
  EXPECT_EQ(select(string("10")).tag, 1u);  // a string selects a character
  EXPECT_EQ(select(real(10.9)).tag, TAG_INTEGER);
}

TEST_F(RandomTest, EachSelectionAdvancesTheStateOnce) {
  set_random(0);
  select(variable_holding(string("abc")));
  EXPECT_EQ(random_value(), 453816694);
  EXPECT_EQ(call(op_random_element, {static_string(""), null_desc()}), SIG_FAIL);
  EXPECT_EQ(call(op_random_element, {empty_list(), null_desc()}), SIG_FAIL);
  EXPECT_EQ(call(op_random_element, {table(), null_desc()}), SIG_FAIL);
  EXPECT_EQ(random_value(), 453816694);  // failures draw nothing
}

TEST_F(RandomTest, StringsListsAndRecordsGiveVariables) {
  const Descriptor s = variable_holding(string("abc"));
  set_random(0);
  const Descriptor first = select(s);  // indexes 0, 1, 0 for three elements
  ASSERT_EQ(first.tag, TAG_SUBSTR_VAR);
  EXPECT_EQ(arena_at<SubstrVarBlock>(first.val)->position, 1u);
  EXPECT_EQ(arena_at<SubstrVarBlock>(select(s).val)->position, 2u);

  const Descriptor l = list(Blocks{{int_desc(10), int_desc(20)}, {int_desc(30), int_desc(40)}});
  set_random(0);  // indexes 0, 1, 1, 2 for four elements
  for (int32_t e : {10, 20, 20, 30}) EXPECT_EQ(value_of(select(l)), int_desc(e));

  const Descriptor r = record(procedure("r", 3, DYNAMIC_RECORD), {int_desc(1), int_desc(2), int_desc(3)});
  set_random(0);
  const Descriptor field = select(r);
  EXPECT_TRUE(is_plain_variable(field));
  EXPECT_EQ(value_of(field), int_desc(1));
  // The selected field is a variable for the record's own slot, so the assignment shows in the
  // record block, whose first field lies 16 bytes in.
  EXPECT_EQ(doasgn(field, int_desc(9)), RC_OK);
  EXPECT_EQ(load_desc(r.val + 16), int_desc(9));

  set_random(0);
  EXPECT_EQ(test_values::text_of(select(cset("zyx"))), "x");  // members in order: x y z
}

TEST_F(RandomTest, TablesAndSetsCountThroughBucketsAndChains) {
  // Later insertions allocate, so both structures live in stack cells that the collector updates,
  // and are reloaded for each call.
  const Addr t = stack_cell(result_of(fn_table, {null_desc()}));
  const Addr s = stack_cell(result_of(fn_set, {null_desc()}));
  // 40 lies in bucket 3, 2 and 39 in bucket 2: the order met is 2, 39, 40.
  for (int32_t k : {40, 39, 2}) {
    // The value is the negated key, so a selection that returned the key instead of the value
    // would be noticed.
    result_of(fn_insert, {load_desc(t), int_desc(k), int_desc(-k)});
    result_of(fn_insert, {load_desc(s), int_desc(k)});
  }
  set_random(0);  // indexes 0, 1, 0, 1 for three elements
  for (int32_t e : {-2, -39, -2, -39}) EXPECT_EQ(value_of(select(load_desc(t))), int_desc(e));
  set_random(0);
  // A set gives the member itself, so no dereference is needed, unlike the table above.
  for (int32_t e : {2, 39, 2, 39}) EXPECT_EQ(select(load_desc(s)), int_desc(e));
  set_random(0);
  random_step();
  random_step();
  random_step();  // then 0.510 of three: index 1
  const Descriptor v = select(load_desc(t));
  EXPECT_EQ(value_of(v), int_desc(-39));
  EXPECT_EQ(doasgn(v, int_desc(0)), RC_OK);
  // Reading key 39 through an ordinary subscript shows that the assignment reached the table's
  // element and not a copy.
  EXPECT_EQ(value_of(result_of(op_subscript, {load_desc(t), int_desc(39), null_desc()})), int_desc(0));
}

}  // namespace
}  // namespace structures_test
