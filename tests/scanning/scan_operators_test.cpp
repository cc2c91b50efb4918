// The scan operators' protocol as the loop sees it: what `?` and `escan`
// suspend, the environment and scan_save in force while they are suspended,
// what a resumption or an unwinding signal restores; and the converted
// subjects and operands that find no room in the string region.
#include "operators/operators.h"
#include "runtime/variables.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::GeneratorTest;

class ScanOperators : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    outer = string("outer");
    set_keyword(sdata.kw_subject, outer);
    set_keyword(sdata.kw_pos, int_desc(3));
  }
  // The argument array that the scan-begin instruction makes for `value`.
  Addr begin_args(Descriptor value) {
    return push_args({value, keyword(sdata.kw_subject), keyword(sdata.kw_pos)});
  }
  static Addr scan_save() { return arena_at<ProcFrame>(vm.proc_frame)->scan_save; }
  static void set_scan_save(Addr a) { arena_at<ProcFrame>(vm.proc_frame)->scan_save = a; }
  void expect_outer_environment() const {
    EXPECT_TRUE(keyword(sdata.kw_subject) == outer);
    EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(3));
  }
  // Fills the string region, keeping the filler on the stack.
  void fill_string_region() {
    const uint32_t n = vm.string_region.available();
    ASSERT_EQ(reserve_string_space(n), RC_OK);
    push(str_desc(n, new_string_space(n)));
  }

  Descriptor outer;
};

TEST_F(ScanOperators, BeginSuspendsAHandleOnTheSavedEnvironment) {
  const Addr args = begin_args(int_desc(42));
  const Addr saved = arg_slot(args, 1);
  int suspensions = 0;
  resume_after_each([&](Descriptor handle) {
    ++suspensions;
    EXPECT_TRUE(handle == var_desc(saved));
    const Descriptor subject = keyword(sdata.kw_subject);
    EXPECT_EQ(text_of(subject), "42");
    EXPECT_TRUE(vm.string_region.contains(subject.val));  // copied out of the conversion buffer
    EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(1));
    EXPECT_EQ(scan_save(), saved);
  });
  EXPECT_EQ(scan_begin(2, args), SIG_FAIL);
  EXPECT_EQ(suspensions, 1);
  expect_outer_environment();
  EXPECT_EQ(scan_save(), 0u);
}

TEST_F(ScanOperators, AnInnerBeginLeavesTheOuterScanSave) {
  const Addr outer_save = vm.stack_top - 12;  // any address other than the new slots
  set_scan_save(outer_save);
  resume_after_each([&](Descriptor) { EXPECT_EQ(scan_save(), outer_save); });
  EXPECT_EQ(scan_begin(2, begin_args(string("inner"))), SIG_FAIL);
  EXPECT_EQ(scan_save(), outer_save);
  expect_outer_environment();
}

TEST_F(ScanOperators, BeginRestoresOnAnUnwindingSignal) {
  unwind_after_suspension();
  EXPECT_EQ(scan_begin(2, begin_args(string("inner"))), SIG_UNFRAME);
  expect_outer_environment();
  EXPECT_EQ(scan_save(), 0u);
}

TEST_F(ScanOperators, EndSuspendsTheValueInTheOuterEnvironment) {
  // The slots a `?` for the subject "inner" left, then the inner scan at 2.
  const Addr saved = push_args({outer, int_desc(3)});
  set_scan_save(saved);
  const Descriptor inner = string("inner");
  set_keyword(sdata.kw_subject, inner);
  set_keyword(sdata.kw_pos, int_desc(2));
  const Descriptor local = stack_variable(int_desc(7));

  struct Case {
    Descriptor value;    // the value of e, as escan receives it
    Descriptor expect;   // what escan suspends
  } cases[] = {
      {keyword_var(sdata.kw_pos), int_desc(2)},
      {keyword_var(sdata.kw_subject), inner},
      {local, local},  // other variables stay variables
  };
  for (const Case& c : cases) {
    int suspensions = 0;
    resume_after_each([&](Descriptor v) {
      ++suspensions;
      EXPECT_TRUE(v == c.expect);
      expect_outer_environment();
      EXPECT_TRUE(load_desc(saved) == inner);
      EXPECT_EQ(load_int(saved + 12), 2);
      EXPECT_EQ(scan_save(), 0u);
    });
    EXPECT_EQ(scan_end(1, push_args({var_desc(saved), c.value})), SIG_FAIL);
    EXPECT_EQ(suspensions, 1);
    EXPECT_TRUE(keyword(sdata.kw_subject) == inner);
    EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(2));
    EXPECT_EQ(scan_save(), saved);
  }
}

TEST_F(ScanOperators, AConvertedSubjectWithoutRoomIsAnError) {
  fill_string_region();
  EXPECT_EQ(scan_begin(2, begin_args(int_desc(12345))), SIG_FAIL);
  EXPECT_EQ(vm.error_number, -306);
  expect_outer_environment();
  EXPECT_EQ(scan_save(), 0u);
}

TEST_F(ScanOperators, AConvertedTabMatchOperandWithoutRoomIsAnError) {
  push(outer);  // no garbage for a collection to reclaim
  set_keyword(sdata.kw_subject, string("123x"));
  set_keyword(sdata.kw_pos, int_desc(1));
  fill_string_region();
  EXPECT_EQ(op_tab_match(push_args({null_desc(), int_desc(123)})), SIG_FAIL);
  EXPECT_EQ(vm.error_number, -306);
  EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(1));
}

TEST_F(ScanOperators, AConvertedSubjectAssignmentWithoutRoomChangesNothing) {
  fill_string_region();
  EXPECT_EQ(doasgn(keyword_var(sdata.kw_subject), int_desc(12)), RC_ERROR);
  EXPECT_EQ(vm.error_number, -306);
  expect_outer_environment();
}
}  // namespace
