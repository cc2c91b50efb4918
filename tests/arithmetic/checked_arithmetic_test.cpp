// The checked integer routines and int_power at the edges of the 32-bit
// range: exact results inside it, error 203 ending the program outside it
// even while &error would convert errors.
#include <cstdint>

#include "operators/arithmetic.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using engine_test::EngineTest;

constexpr int32_t MAX = INT32_MAX;
constexpr int32_t MIN = INT32_MIN;

class CheckedArithmetic : public EngineTest {
 protected:
  // Conversion is switched on for each test, so a fatal 203 shows that the setting has no effect
  // on overflow.
  void SetUp() override {
    EngineTest::SetUp();
    convert_errors();
  }
  // The report of an overflow: error 203 without an offending value, and
  // status 1.
  void expect_overflow(const std::function<void()>& body, const char* what) {
    int status = 0;
    const std::string report = stderr_of_end(body, &status);
    EXPECT_EQ(status, 1) << what;
    // Searching backwards from index 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(report.rfind("Run-time error 203\n", 0), 0u) << what << ": " << report;
    EXPECT_NE(report.find("integer overflow\n"), std::string::npos) << what;
    EXPECT_EQ(report.find("offending value"), std::string::npos) << what;
  }
};

using Routine = int32_t (*)(int32_t, int32_t);
// The expected value is the exact result in 64 bits, wide enough for any product of two 32-bit
// operands. The table therefore needs no separate overflow flag.
struct Case {
  const char* name;
  Routine routine;
  int32_t a, b;
  int64_t expected;  // outside the 32-bit range: overflow
};

// Rows come in pairs on both sides of the limits: 46340 squared is 2147395600 and fits, while
// 46341 squared is 2147488281 and does not. The range is lopsided, so 65536 * -32768 gives MIN
// exactly but -65536 * -32768 is one above MAX. The int64_t casts keep the expected values
// themselves from overflowing.
const Case cases[] = {
    {"add", checked_add, MAX, 0, MAX},
    {"add", checked_add, MAX, 1, int64_t{MAX} + 1},
    {"add", checked_add, MIN, -1, int64_t{MIN} - 1},
    {"add", checked_add, MIN, MAX, -1},
    {"add", checked_add, MAX, MAX, 2 * int64_t{MAX}},
    {"add", checked_add, -5, 3, -2},
    {"sub", checked_sub, MIN, 1, int64_t{MIN} - 1},
    {"sub", checked_sub, 0, MIN, -int64_t{MIN}},
    {"sub", checked_sub, -1, MIN, MAX},
    {"sub", checked_sub, MAX, -1, int64_t{MAX} + 1},
    {"sub", checked_sub, 3, 5, -2},
    {"mul", checked_mul, 65536, 32768, int64_t{65536} * 32768},
    {"mul", checked_mul, 50000, 50000, int64_t{50000} * 50000},
    {"mul", checked_mul, 46340, 46340, 2147395600},
    {"mul", checked_mul, 46341, 46341, int64_t{46341} * 46341},
    {"mul", checked_mul, -1, -1, 1},
    {"mul", checked_mul, 0, MIN, 0},
    {"mul", checked_mul, MAX, 0, 0},
    {"mul", checked_mul, MIN, 1, MIN},
    {"mul", checked_mul, MIN, -1, -int64_t{MIN}},
    {"mul", checked_mul, -1, MIN, -int64_t{MIN}},
    {"mul", checked_mul, 65536, -32768, MIN},
    {"mul", checked_mul, -65536, -32768, int64_t{65536} * 32768},
};

TEST_F(CheckedArithmetic, ExactInsideTheRangeAndFatalOutside) {
  for (const Case& c : cases) {
    const std::string what = std::string(c.name) + "(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")";
    if (c.expected >= MIN && c.expected <= MAX) {
      EXPECT_EQ(c.routine(c.a, c.b), c.expected) << what;
    } else {
      expect_overflow([&] { c.routine(c.a, c.b); }, what.c_str());
      EXPECT_EQ(int_val(keyword(sdata.kw_error)), 0) << what;  // cleared on the way out
      // The ending just cleared &error; without setting it again the next overflow would be tested
      // with conversion off.
      set_keyword(sdata.kw_error, int_desc(1000));
    }
  }
}

// A negative exponent gives 0 for every nonzero base here, even for 1 and -1, where the exact
// power would not be 0. The sign decides at the edge: (-2)^31 is MIN and fits, 2^31 does not. The
// huge exponents on 1, -1 and 0 must give exact results too.
TEST_F(CheckedArithmetic, IntegerPowers) {
  struct Power {
    int32_t base, exponent;
    int64_t expected;
  } powers[] = {
      {2, 10, 1024},       {2, 30, 1 << 30},     {2, 31, int64_t{1} << 31}, {-2, 31, MIN},
      {-2, 32, int64_t{1} << 32}, {2, 0, 1},     {-7, 0, 1},               {1, MAX, 1},
      {-1, MAX, -1},       {-1, MAX - 1, 1},     {2, -1, 0},               {1, -1, 0},
      {-1, -1, 0},         {MIN, -5, 0},         {46340, 2, 2147395600},   {46341, 2, int64_t{46341} * 46341},
      {3, 19, 1162261467}, {3, 20, int64_t{3486784401}}, {65536, 2, int64_t{1} << 32}, {MIN, 1, MIN},
      {0, 1, 0},           {0, MAX, 0},          {10, 9, 1000000000},      {10, 10, int64_t{10000000000}},
      // 2^16: the square after the last bit would overflow, the result does not.
      {2, 16, 65536},      {256, 3, 16777216},   {-65536, 1, -65536},      {1290, 3, 2146689000},
  };
  for (const Power& p : powers) {
    const std::string what = std::to_string(p.base) + " ^ " + std::to_string(p.exponent);
    // No row expects 7, so a routine that returned RC_OK without storing a result would be
    // noticed.
    int32_t result = 7;
    if (p.expected >= MIN && p.expected <= MAX) {
      EXPECT_EQ(int_power(p.base, p.exponent, &result), RC_OK) << what;
      EXPECT_EQ(result, p.expected) << what;
    } else {
      expect_overflow([&] { int_power(p.base, p.exponent, &result); }, what.c_str());
      // Set again for the next row, since ending the program clears it.
      set_keyword(sdata.kw_error, int_desc(1000));
    }
  }
}

// Unlike overflow, this error is returned to the caller and does not end the program. MIN is
// included because its negation does not fit in 32 bits.
TEST_F(CheckedArithmetic, ZeroToANonPositivePowerIsError204) {
  for (int32_t exponent : {0, -1, MIN}) {
    int32_t result = 7;
    // Reset on each pass, so that an error left by the previous exponent cannot satisfy the check.
    vm.error_number = 0;
    EXPECT_EQ(int_power(0, exponent, &result), RC_ERROR) << exponent;
    EXPECT_EQ(vm.error_number, -204);
    // A failed call must leave the caller's result untouched.
    EXPECT_EQ(result, 7);
  }
}
}  // namespace
