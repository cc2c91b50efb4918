// The assignment and exchange operators, called on argument arrays.
#include "operators/operators.h"
#include "runtime/variables.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;
using engine_test::GeneratorTest;

// Calls the assignment and exchange operators directly on argument arrays and checks the signal
// returned, the variables afterwards and any error recorded. Slot 0 of an array receives the
// result and the operands follow it. The plain operators return at once; the reversible ones
// suspend with the new values in place, and then either undo them when resumed or leave them when
// the expression is left. A plain failure and a run-time error both give SIG_FAIL here, so
// vm.error_number tells them apart.
Descriptor value_of(Descriptor var) {
  Descriptor d = var;
  EXPECT_EQ(deref(&d), RC_OK);
  return d;
}
std::string string_of(Descriptor var) { return text_of(value_of(var)); }

class Assignment : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    convert_errors();
  }
  Addr binary(Descriptor a, Descriptor b) { return push_args({null_desc(), a, b}); }
  // The exchange operators take a fourth slot after their two operands, which starts out null.
  Addr exchange_args(Descriptor a, Descriptor b) { return push_args({null_desc(), a, b, null_desc()}); }
};

TEST_F(Assignment, AssignProducesTheVariable) {
  const Descriptor x = variable_holding(null_desc());
  Addr args = binary(x, int_desc(1));
  ASSERT_EQ(op_assign(args), SIG_RESULT);
  // The result is the variable itself and not its value, which is what lets the next call assign
  // through it.
  EXPECT_TRUE(slot(args, 0) == x);
  EXPECT_TRUE(load_desc(x.val) == int_desc(1));
  args = binary(slot(args, 0), int_desc(2));  // (x := 1) := 2
  ASSERT_EQ(op_assign(args), SIG_RESULT);
  EXPECT_TRUE(load_desc(x.val) == int_desc(2));
}

// The left operand is a plain integer with nowhere to store, and it is the one reported as the
// offender.
TEST_F(Assignment, AssignToAValueIsError111) {
  EXPECT_EQ(op_assign(binary(int_desc(5), int_desc(1))), SIG_FAIL);
  EXPECT_EQ(vm.error_number, 111);
  EXPECT_TRUE(vm.error_offender == int_desc(5));
}

TEST_F(Assignment, RejectedKeywordValuesFailOrRaise) {
  set_keyword(sdata.kw_subject, string("abc"));
  // "abc" has positions 1 to 4, so 5 is out of range and &pos keeps its value. Position 0 stands
  // for the end and is stored as 4, while a value that is no integer raises error 101.
  EXPECT_EQ(op_assign(binary(keyword_var(sdata.kw_pos), int_desc(5))), SIG_FAIL);
  EXPECT_EQ(vm.error_number, 0);  // plain failure
  EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(1));
  EXPECT_EQ(op_assign(binary(keyword_var(sdata.kw_pos), int_desc(0))), SIG_RESULT);
  EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(4));
  const Descriptor x = string("x");
  EXPECT_EQ(op_assign(binary(keyword_var(sdata.kw_pos), x)), SIG_FAIL);
  EXPECT_EQ(vm.error_number, 101);
  EXPECT_TRUE(vm.error_offender == x);
}

TEST_F(Assignment, ExchangeSwapsValues) {
  const Descriptor x = variable_holding(int_desc(1)), y = variable_holding(int_desc(2));
  const Addr args = exchange_args(x, y);
  ASSERT_EQ(op_exchange(args), SIG_RESULT);
  EXPECT_TRUE(slot(args, 0) == x);
  EXPECT_TRUE(load_desc(x.val) == int_desc(2));
  EXPECT_TRUE(load_desc(y.val) == int_desc(1));
  // Exchanging a variable with itself must leave its value as it was.
  ASSERT_EQ(op_exchange(exchange_args(x, x)), SIG_RESULT);
  EXPECT_TRUE(load_desc(x.val) == int_desc(2));
}

TEST_F(Assignment, ExchangeOfTwoSubstringsOfOneString) {
  // s[1:3] :=: s[4:7] and the same the other way round.
  for (bool earlier_first : {true, false}) {
    const Descriptor s = variable_holding(string("abcdef"));
    // front covers "ab" and back covers "def". The parts differ in length, so the first store
    // shifts or resizes the text that the second one works on: going front first, "abcdef" becomes
    // "defcdef", and back now starts at 5 instead of 4.
    const Descriptor front = substring_var(s, 1, 2), back = substring_var(s, 4, 3);
    ASSERT_EQ(op_exchange(earlier_first ? exchange_args(front, back) : exchange_args(back, front)), SIG_RESULT);
    EXPECT_EQ(string_of(s), "defcab") << earlier_first;
    // Both variables follow the new text: front now has length 3, and back has length 2 and starts
    // at 5.
    EXPECT_EQ(string_of(front), "def") << earlier_first;
    EXPECT_EQ(string_of(back), "ab") << earlier_first;
  }
}

TEST_F(Assignment, ExchangeChecksBothVariablesFirst) {
  const Descriptor x = variable_holding(int_desc(1));
  EXPECT_EQ(op_exchange(exchange_args(x, int_desc(7))), SIG_FAIL);
  EXPECT_EQ(vm.error_number, 111);
  EXPECT_TRUE(vm.error_offender == int_desc(7));
  // x still holds 1, so the bad second operand was found before anything was stored.
  EXPECT_TRUE(load_desc(x.val) == int_desc(1));
  EXPECT_EQ(op_exchange(exchange_args(int_desc(8), x)), SIG_FAIL);
  EXPECT_TRUE(vm.error_offender == int_desc(8));
}

TEST_F(Assignment, FailureOfTheSecondStoreKeepsTheFirst) {
  const Descriptor x = variable_holding(int_desc(99));
  EXPECT_EQ(op_exchange(exchange_args(x, keyword_var(sdata.kw_pos))), SIG_FAIL);
  EXPECT_TRUE(load_desc(x.val) == int_desc(1));  // x got &pos; &pos := 99 failed
  EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(1));
}

// The fixture decides what happens at a suspension: resume_after_each runs its callback and
// resumes the operator, while unwind_after_suspension makes it return SIG_UNFRAME.
class ReversibleAssignment : public GeneratorTest {
 protected:
};

TEST_F(ReversibleAssignment, IsUndoneWhenResumed) {
  const Descriptor x = variable_holding(int_desc(1));
  std::vector<Descriptor> during;
  resume_after_each([&](Descriptor v) {
    EXPECT_TRUE(v == x);  // the variable is the result
    // Runs while the operator is suspended, so it sees the new value 2 before the undo puts 1
    // back.
    during.push_back(load_desc(x.val));
  });
  const Addr args = push_args({null_desc(), x, int_desc(2)});
  EXPECT_EQ(op_rev_assign(args), SIG_FAIL);
  ASSERT_EQ(during.size(), 1u);
  EXPECT_TRUE(during[0] == int_desc(2));
  EXPECT_TRUE(load_desc(x.val) == int_desc(1));
}

TEST_F(ReversibleAssignment, StaysWhenItsExpressionIsLeft) {
  const Descriptor x = variable_holding(int_desc(1));
  unwind_after_suspension();
  EXPECT_EQ(op_rev_assign(push_args({null_desc(), x, int_desc(2)})), SIG_UNFRAME);
  // Leaving the expression is not a resumption, so the old value is not restored.
  EXPECT_TRUE(load_desc(x.val) == int_desc(2));
}

TEST_F(ReversibleAssignment, RejectedValueFailsWithoutSuspending) {
  int suspensions = 0;
  resume_after_each([&](Descriptor) { ++suspensions; });
  EXPECT_EQ(op_rev_assign(push_args({null_desc(), keyword_var(sdata.kw_pos), int_desc(9)})), SIG_FAIL);
  // With nothing assigned there is nothing to undo, so the operator must fail before it suspends.
  EXPECT_EQ(suspensions, 0);
  EXPECT_EQ(op_rev_assign(push_args({null_desc(), int_desc(3), int_desc(9)})), SIG_FAIL);
  EXPECT_EQ(vm.error_number, 111);
  EXPECT_EQ(suspensions, 0);
}

TEST_F(ReversibleAssignment, ReversibleExchangeOfSubstringsIsUndone) {
  const Descriptor s = variable_holding(string("abcdef"));
  const Descriptor front = substring_var(s, 1, 2), back = substring_var(s, 4, 3);
  std::vector<std::string> during;
  resume_after_each([&](Descriptor) { during.push_back(string_of(s)); });
  EXPECT_EQ(op_rev_exchange(push_args({null_desc(), front, back, null_desc()})), SIG_FAIL);
  EXPECT_EQ(during, std::vector<std::string>{"defcab"});
  // The undo has to restore the extents of both substrings as well as the text, since their
  // lengths were 3 and 2 during the suspension.
  EXPECT_EQ(string_of(s), "abcdef");
  EXPECT_EQ(string_of(front), "ab");
  EXPECT_EQ(string_of(back), "def");
}

TEST_F(ReversibleAssignment, ReversibleExchangeStaysWhenItsExpressionIsLeft) {
  const Descriptor x = variable_holding(int_desc(1)), y = variable_holding(int_desc(2));
  unwind_after_suspension();
  EXPECT_EQ(op_rev_exchange(push_args({null_desc(), x, y, null_desc()})), SIG_UNFRAME);
  EXPECT_TRUE(load_desc(x.val) == int_desc(2));
  EXPECT_TRUE(load_desc(y.val) == int_desc(1));
}
}  // namespace
