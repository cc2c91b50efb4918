/*
 * Checks how parse_number turns text into a 32-bit integer, a double or no value. The tables go
 * through the integer forms, the real forms and the rejected texts in turn, with separate tests
 * for exact rounding and for digit strings too long for either type.
 */
#include "tools/translator/number_syntax.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Blanks, tabs and newlines around the number are skipped, and a radix prefix takes digits of
// either case. "36rzz" is 35 * 36 + 35 = 1295, and "16r" with no digits counts as 0.
TEST(NumberSyntax, Integers) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {
      {"0", 0},           {" 12 ", 12},        {"+5", 5},          {"-7", -7},
      {"2147483647", 2147483647},              {"007", 7},         {"\t42\n", 42},
      {"16rFF", 255},     {"16rff", 255},      {"-2r101", -5},     {"36rZ", 35},
      {"16r", 0},         {"8r777", 511},      {" 2R11 ", 3},      {"36rzz", 35 * 36 + 35},
  };
  for (const Case& c : cases) {
    std::optional<NumericValue> v = parse_number(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_TRUE(v->is_integer) << c.text;
    EXPECT_EQ(v->integer, c.value) << c.text;
  }
}

// A point or an exponent makes a value real even when it is whole, as in "12.". So does a
// magnitude above 2147483647, judged before the sign: "-2147483648" is real although it would fit
// in an int32_t. Underflow gives 0, and a zero mantissa stays 0 under any exponent shown here.
TEST(NumberSyntax, Reals) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"12.", 12.0},          {".5", 0.5},           {"1e3", 1000.0},     {"2147483648", 2147483648.0},
      {"-2147483648", -2147483648.0},                {"3.0E-4", 3.0e-4},  {"1.e20", 1e20},
      {"1e-400", 0.0},        {"0.0", 0.0},          {"1E+2", 100.0},      {"0e400", 0.0},
      {"0.000e99999999999", 0.0},
  };
  for (const Case& c : cases) {
    std::optional<NumericValue> v = parse_number(c.text);
    ASSERT_TRUE(v) << c.text;
    EXPECT_FALSE(v->is_integer) << c.text;
    EXPECT_EQ(v->real, c.value) << c.text;
  }
}

// Short decimal literals come out correctly rounded, as the C library reads them.
TEST(NumberSyntax, ShortRealsAreExact) {
  for (const char* text : {"1.5", "3.14159", "0.001", "2.5e-3", "1e10", "123456.789", "0.1", "6.02e23"}) {
    std::optional<NumericValue> v = parse_number(text);
    ASSERT_TRUE(v) << text;
    // Exact comparison on purpose: a result off by one unit in the last place must fail.
    EXPECT_EQ(v->real, std::strtod(text, nullptr)) << text;
  }
}

// Thirty nines pass the integer range and are accepted as about 1e30, with a small relative error
// allowed. 400 ones are beyond the largest double, so there is no value, while a 1 after 400 zeros
// underflows to 0.
TEST(NumberSyntax, LongDigitStrings) {
  std::optional<NumericValue> thirty = parse_number(std::string(30, '9'));
  ASSERT_TRUE(thirty);
  EXPECT_FALSE(thirty->is_integer);
  EXPECT_NEAR(thirty->real / 1e30, 1.0, 1e-12);
  EXPECT_FALSE(parse_number(std::string(400, '1')));
  std::optional<NumericValue> fraction = parse_number("0." + std::string(400, '0') + "1");
  ASSERT_TRUE(fraction);
  EXPECT_EQ(fraction->real, 0.0);
}

// The radix must lie between 2 and 36, and each digit must be below it, so "2r2" fails. "9e308"
// has an ordinary exponent but still exceeds the largest double, about 1.8e308.
TEST(NumberSyntax, NotNumbers) {
  for (const char* text : {"", ".", " ", "1e", "1e+", "-", "+", "2r2", "1r0", "37r1", "16rFG", "1.5r3",
                           "12a", "1 2", "1e309", "9e308", "e5", "r5", "0x10", "1..2", "16r_1"}) {
    EXPECT_FALSE(parse_number(text)) << text;
  }
}

}  // namespace
