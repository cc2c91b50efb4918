// Assignments to &pos, &subject, &random, &trace and &error, through doasgn
// and the routine table, as a program makes them.
#include "runtime/variables.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;

// Assigns to keyword variables through doasgn and checks both the result code and the value that
// remains. RC_OK means the converted value was stored, RC_FAIL that it was refused without an
// error, and RC_ERROR that the error number and the offending value were recorded in vm. After a
// refusal or an error the keyword must keep its old value.
class KeywordChecks : public EngineTest {
 protected:
  static int assign(Addr kw, Descriptor value) { return doasgn(keyword_var(kw), value); }
};

TEST_F(KeywordChecks, PosTakesAPositionInTheSubject) {
  set_keyword(sdata.kw_subject, string("abcde"));
  EXPECT_EQ(assign(sdata.kw_pos, int_desc(0)), RC_OK);
  // A subject of five characters has positions 1 to 6, and zero or a negative position counts back
  // from 6: 0 becomes 6 and -2 becomes 4.
  EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(6));
  EXPECT_EQ(assign(sdata.kw_pos, string("-2")), RC_OK);
  EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(4));
  // 7 is one past the end, and -6 would become 0, one before the start.
  for (int32_t outside : {7, -6, INT32_MIN, INT32_MAX}) {
    EXPECT_EQ(assign(sdata.kw_pos, int_desc(outside)), RC_FAIL) << outside;
    EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(4));
  }
  const Descriptor x = string("x");
  EXPECT_EQ(assign(sdata.kw_pos, x), RC_ERROR);
  EXPECT_EQ(vm.error_number, 101);
  EXPECT_TRUE(vm.error_offender == x);
  EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(4));
}

TEST_F(KeywordChecks, SubjectTakesAStringAndResetsPos) {
  set_keyword(sdata.kw_pos, int_desc(3));
  EXPECT_EQ(assign(sdata.kw_subject, int_desc(12)), RC_OK);
  const Descriptor subject = keyword(sdata.kw_subject);
  EXPECT_EQ(text_of(subject), "12");
  EXPECT_TRUE(vm.string_region.contains(subject.val));  // not left in a conversion buffer
  EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(1));

  const Descriptor s = string("new");
  EXPECT_EQ(assign(sdata.kw_subject, s), RC_OK);
  // A value that is already a string is stored with the same descriptor, without a copy.
  EXPECT_TRUE(keyword(sdata.kw_subject) == s);

  const Descriptor t = table();
  // Set to 2 so that a wrong reset to 1 would show when the assignment fails.
  set_keyword(sdata.kw_pos, int_desc(2));
  EXPECT_EQ(assign(sdata.kw_subject, t), RC_ERROR);
  EXPECT_EQ(vm.error_number, 103);
  EXPECT_TRUE(vm.error_offender == t);
  EXPECT_TRUE(keyword(sdata.kw_subject) == s);
  EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(2));
}

TEST_F(KeywordChecks, RandomTraceAndErrorTakeIntegers) {
  // &random keeps the whole integer, but &trace and &error keep only the low 16 bits, read as
  // signed: 40000 - 65536 = -25536, 70000 - 65536 = 4464, and INT32_MIN gives 0.
  struct Case {
    Addr kw;
    Descriptor value;
    int32_t stored;
  } cases[] = {
      {sdata.kw_random, string("5"), 5},     {sdata.kw_random, int_desc(70000), 70000},
      {sdata.kw_random, int_desc(-3), -3},   {sdata.kw_random, real(2.9), 2},
      {sdata.kw_trace, int_desc(65537), 1},  {sdata.kw_trace, int_desc(40000), -25536},
      {sdata.kw_trace, int_desc(70000), 4464}, {sdata.kw_trace, int_desc(-1), -1},
      {sdata.kw_error, int_desc(32768), -32768}, {sdata.kw_error, int_desc(INT32_MIN), 0},
      {sdata.kw_error, string("40000"), -25536},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(assign(c.kw, c.value), RC_OK);
    EXPECT_TRUE(keyword(c.kw) == int_desc(c.stored)) << c.stored;
  }
  for (Addr kw : {sdata.kw_random, sdata.kw_trace, sdata.kw_error}) {
    set_keyword(kw, int_desc(9));
    const Descriptor x = string("x");
    EXPECT_EQ(assign(kw, x), RC_ERROR);
    EXPECT_EQ(vm.error_number, 101);
    EXPECT_TRUE(vm.error_offender == x);
    EXPECT_TRUE(keyword(kw) == int_desc(9));
  }
}
}  // namespace
