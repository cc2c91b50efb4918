// The number syntax, one case a line: the text, then what it denotes.
#include "runtime/number_syntax.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

namespace {
enum Kind { NOT_A_NUMBER, INTEGER, REAL };

struct Case {
  std::string text;
  Kind kind;
  double value;  // the integer or the real
};

std::string shown(const std::string& text) {
  std::string s;
  for (unsigned char c : text) s += c >= 32 && c < 127 ? std::string(1, static_cast<char>(c)) : "\\" + std::to_string(c);
  return s.size() > 60 ? s.substr(0, 60) + "..." : s;
}

void expect_case(const Case& c) {
  SCOPED_TRACE("text '" + shown(c.text) + "'");
  const auto v = parse_number(c.text);
  if (c.kind == NOT_A_NUMBER) {
    EXPECT_FALSE(v.has_value());
    return;
  }
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->is_integer, c.kind == INTEGER);
  if (c.kind == INTEGER) {
    EXPECT_EQ(v->integer, static_cast<int32_t>(c.value));
  } else {
    EXPECT_EQ(std::bit_cast<uint64_t>(v->real), std::bit_cast<uint64_t>(c.value)) << v->real << " vs " << c.value;
  }
}

const std::string digits_30 = "123456789012345678901234567890";
const std::string one_and_308_zeros = "1" + std::string(308, '0');
}  // namespace

TEST(NumberSyntax, DecimalForms) {
  const Case cases[] = {
      {" 12 ", INTEGER, 12},
      {"\t\n\v\f\r 12\r\n", INTEGER, 12},
      {"12", INTEGER, 12},
      {"+7", INTEGER, 7},
      {"-7", INTEGER, -7},
      {"0", INTEGER, 0},
      {"-0", INTEGER, 0},
      {"0000000000000000000000000012", INTEGER, 12},  // leading zeros never use up the 2^53 limit
      {"12.", REAL, 12.0},
      {".5", REAL, 0.5},
      {"-.5", REAL, -0.5},
      {"0.0", REAL, 0.0},
      {"-0.0", REAL, -0.0},
      {"3.7", REAL, 3.7},
      {"1e3", REAL, 1000.0},
      {"1E+3", REAL, 1000.0},
      {"1e-3", REAL, 0.001},
      {"2.5e0", REAL, 2.5},
      {"1.e20", REAL, 1e20},
      {"2147483647", INTEGER, 2147483647},
      {"-2147483647", INTEGER, -2147483647},
      {"2147483648", REAL, 2147483648.0},
      {"-2147483648", REAL, -2147483648.0},
      {"1e0", REAL, 1.0},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(NumberSyntax, NotNumbers) {
  const Case cases[] = {
      {"", NOT_A_NUMBER, 0},
      {"   ", NOT_A_NUMBER, 0},
      {".", NOT_A_NUMBER, 0},
      {"-", NOT_A_NUMBER, 0},
      {"+.", NOT_A_NUMBER, 0},
      {"1e", NOT_A_NUMBER, 0},
      {"1e+", NOT_A_NUMBER, 0},
      {"1e-x", NOT_A_NUMBER, 0},
      {"e3", NOT_A_NUMBER, 0},
      {".e3", NOT_A_NUMBER, 0},
      {"+-7", NOT_A_NUMBER, 0},
      {"- 7", NOT_A_NUMBER, 0},
      {"7 x", NOT_A_NUMBER, 0},
      {"1 e3", NOT_A_NUMBER, 0},
      {"1.5e2.0", NOT_A_NUMBER, 0},
      {"1.2.3", NOT_A_NUMBER, 0},
      {"0x10", NOT_A_NUMBER, 0},
      {"inf", NOT_A_NUMBER, 0},
      {"nan", NOT_A_NUMBER, 0},
      {"\xa0" "12", NOT_A_NUMBER, 0},  // codes above 127 are not white space
      {"12\xa0", NOT_A_NUMBER, 0},
      {std::string("12\0", 3), NOT_A_NUMBER, 0},  // the whole string counts, NUL bytes too
      {std::string("\0" "12", 3), NOT_A_NUMBER, 0},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(NumberSyntax, RadixLiterals) {
  const Case cases[] = {
      {"16rFF", INTEGER, 255},
      {"16rff", INTEGER, 255},
      {"16R1f", INTEGER, 31},
      {"-2r101", INTEGER, -5},
      {"+8r17", INTEGER, 15},
      {"36rZ", INTEGER, 35},
      {"36rz", INTEGER, 35},
      {"10r99", INTEGER, 99},
      {" 16rFF ", INTEGER, 255},
      {"16r", INTEGER, 0},
      {"016r10", INTEGER, 16},
      {"2r2", NOT_A_NUMBER, 0},
      {"1r0", NOT_A_NUMBER, 0},
      {"0r0", NOT_A_NUMBER, 0},
      {"37r1", NOT_A_NUMBER, 0},
      {"r1", NOT_A_NUMBER, 0},
      {"16rFG", NOT_A_NUMBER, 0},
      {"16r FF", NOT_A_NUMBER, 0},
      {"16rFF.0", NOT_A_NUMBER, 0},
      {"2.5r1", NOT_A_NUMBER, 0},
      {"99999999999999999999r1", NOT_A_NUMBER, 0},
      // Digits past 32 bits wrap around; no particular value is promised.
      {"16rFFFFFFFF", INTEGER, -1},
      {"16r100000001", INTEGER, 1},
      {"-16r80000000", INTEGER, -2147483648.0},
  };
  for (const Case& c : cases) expect_case(c);
}

TEST(NumberSyntax, DigitLimitsAndMagnitudeBounds) {
  // 17 digits reach 2^53; the other 13 only scale: 12345678901234567 * 10^13.
  const double thirty = std::ldexp(12345678901234567.0 * 1220703125.0, 13);
  const Case cases[] = {
      {digits_30, REAL, thirty},
      {digits_30 + ".999", REAL, thirty},  // fraction digits past the limit are ignored
      {std::string(400, '7'), NOT_A_NUMBER, 0},
      {one_and_308_zeros + "0", NOT_A_NUMBER, 0},  // 310 digits
      {"1e309", NOT_A_NUMBER, 0},
      {"9e308", NOT_A_NUMBER, 0},  // in bounds, but the scaling overflows
      {"0e400", NOT_A_NUMBER, 0},  // the bound applies to the scale even of zero
      {"1e-311", REAL, 0.0},
      {"-1e-311", REAL, 0.0},  // below the bound the result is plain 0.0
      {"1e99999999999999999999", NOT_A_NUMBER, 0},
      {"1e-99999999999999999999", REAL, 0.0},
      {"0." + std::string(400, '0') + "1", REAL, 0.0},
      {"4.9406565e-324", REAL, 0.0},  // magnitude -323: below the bound, though a double exists
  };
  for (const Case& c : cases) expect_case(c);

  // At the bounds the value is computed: 309 digits, magnitude exactly 309,
  // and down into the subnormals.
  for (const auto& [text, expected] : {std::pair<std::string, double>{one_and_308_zeros, 1e308},
                                       {"1.7976931e308", 1.7976931e308},
                                       {"1e-309", 1e-309},
                                       {"1.2345678e-301", 1.2345678e-301}}) {
    SCOPED_TRACE(text.substr(0, 20));
    const auto v = parse_number(text);
    ASSERT_TRUE(v.has_value());
    EXPECT_FALSE(v->is_integer);
    EXPECT_TRUE(std::isfinite(v->real));
    EXPECT_NEAR(v->real / expected, 1.0, 1e-9);
  }
}
