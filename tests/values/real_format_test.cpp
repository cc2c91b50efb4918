// The text of reals, one case a line.
#include "runtime/real_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {
std::string text_of(double x) {
  char out[REAL_TEXT_MAX];
  return std::string(out, format_real(x, out));
}

struct Case {
  double value;
  const char* text;
};
}  // namespace

TEST(RealFormat, Layout) {
  const Case cases[] = {
      {3.14159, "3.14159"},
      {100.0, "100.0"},
      {0.001, "0.001"},
      {1234567890.0, "1234567900.0"},
      {0.0, "0.0"},
      {-0.5, "-0.5"},
      {1.0, "1.0"},
      {-1.0, "-1.0"},
      {0.1, "0.1"},
      {12.5, "12.5"},
      {123.456, "123.456"},
      {1.0 / 3, "0.33333333"},
      {2.0 / 3, "0.66666667"},
      {-2.0 / 3, "-0.66666667"},
      // Where fixed form ends and exponent form begins, on both sides.
      {10000.0, "10000.0"},           // four places past the digits: fixed
      {100000.0, "1.e5"},             // five: exponent
      {12345.0, "12345.0"},
      {123456789.0, "123456790.0"},
      {1.5e10, "1.5e10"},
      {1.2345e8, "123450000.0"},
      {1.2345e9, "1.2345e9"},
      {0.0001, "0.0001"},             // three zeros before the digits: fixed
      {0.00012345, "0.00012345"},
      {0.00001, "1.e-5"},             // four: exponent
      {1.2345e-5, "1.2345e-5"},
      {-1.2345e-5, "-1.2345e-5"},
      {1e20, "1.e20"},
      {1e-20, "1.e-20"},
      {6.02214076e23, "6.0221408e23"},
      // Rounding to eight digits, ties to even as the C library does.
      {99999999.5, "1.e8"},
      {9.999999951, "10.0"},
      {123456785.0, "123456780.0"},
      {123456775.0, "123456780.0"},
      {0.125, "0.125"},
      // The extremes.
      {std::numeric_limits<double>::max(), "1.7976931e308"},
      {std::numeric_limits<double>::min(), "2.2250739e-308"},
      {std::numeric_limits<double>::denorm_min(), "4.9406565e-324"},
      {-std::numeric_limits<double>::max(), "-1.7976931e308"},
      // Values without digits, and the sign of zero.
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-0.0, "-0.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(text_of(c.value), c.text) << "value " << c.value;
}

TEST(RealFormat, IndependentOfTheLocale) {
  // A locale with a decimal comma must not change the text.
  if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
    GTEST_SKIP() << "no locale with a decimal comma installed";
  const std::string text = text_of(3.25);
  std::setlocale(LC_NUMERIC, "C");
  EXPECT_EQ(text, "3.25");
}
