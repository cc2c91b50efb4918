// compare_numbers: the order of two numbers, the converted right operand it
// leaves, and its errors.
#include <cmath>

#include "runtime/compare.h"
#include "runtime/convert.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;

using CompareNumbers = EngineTest;

// Two integers leave an integer in out; a real on either side makes out a real, even when the
// right operand was an integer.
TEST_F(CompareNumbers, IntegersStayIntegersAndRealsGiveANewReal) {
  Descriptor out = null_desc();
  EXPECT_EQ(compare_numbers(int_desc(INT32_MIN), int_desc(INT32_MAX), &out), -1);
  EXPECT_TRUE(out == int_desc(INT32_MAX));
  // As text, 10 would sort before 9; the result 1 shows that the string is compared as a number.
  EXPECT_EQ(compare_numbers(string("10"), int_desc(9), &out), 1);
  EXPECT_TRUE(out == int_desc(9));
  EXPECT_EQ(compare_numbers(int_desc(3), string("3.0"), &out), 0);
  ASSERT_EQ(out.tag, TAG_REAL);
  EXPECT_EQ(real_of(out), 3.0);
  const Descriptor two_and_a_half = real(2.5);
  EXPECT_EQ(compare_numbers(int_desc(1), two_and_a_half, &out), -1);
  ASSERT_EQ(out.tag, TAG_REAL);
  EXPECT_NE(out.val, two_and_a_half.val);  // a new block, not the operand
  EXPECT_EQ(compare_numbers(real(1.5), int_desc(2), &out), -1);
  ASSERT_EQ(out.tag, TAG_REAL);
  EXPECT_EQ(real_of(out), 2.0);
}

// Unordered has its own result, so a NaN is never taken for less, equal or greater, not even
// against itself.
TEST_F(CompareNumbers, NotANumberIsUnordered) {
  Descriptor out;
  EXPECT_EQ(compare_numbers(real(std::nan("")), real(std::nan("")), &out), COMPARE_UNORDERED);
  EXPECT_EQ(compare_numbers(int_desc(1), real(std::nan("")), &out), COMPARE_UNORDERED);
  EXPECT_EQ(compare_numbers(real(INFINITY), int_desc(INT32_MAX), &out), 1);
}

// With both operands bad, the left one is reported. A failure also leaves out as it was.
TEST_F(CompareNumbers, TheLeftOperandIsCheckedFirst) {
  Descriptor out = null_desc();
  const Descriptor x = string("x"), y = string("y");
  EXPECT_EQ(compare_numbers(x, y, &out), RC_ERROR);
  EXPECT_EQ(vm.error_number, 102);
  EXPECT_TRUE(vm.error_offender == x);
  EXPECT_EQ(compare_numbers(int_desc(1), y, &out), RC_ERROR);
  EXPECT_TRUE(vm.error_offender == y);
  EXPECT_TRUE(out == null_desc());
}

TEST_F(CompareNumbers, NoBlockSpaceForTheRealIsAnError) {
  // A block that fills the region, kept on the stack of a running main.
  enter_main();
  // The filler leaves 8 bytes, too few for the block of the converted real.
  const uint32_t n = vm.block_region.available() - 8;
  ASSERT_EQ(reserve_block_space(n), RC_OK);
  const Addr b = new_block(n, TC_EXTERNAL);
  store32(b + 4, n);
  // The stack entry keeps the filler reachable; otherwise a collection could free it and the
  // conversion would succeed.
  push(block_desc(TAG_EXTERNAL, b));
  Descriptor out = null_desc();
  EXPECT_EQ(compare_numbers(int_desc(1), string("2.0"), &out), RC_ERROR);
  EXPECT_EQ(vm.error_number, -307);
  EXPECT_TRUE(out == null_desc());
}
}  // namespace
