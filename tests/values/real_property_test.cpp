// Property check over random doubles: the text of a real is the C library's
// "%.7e" digits laid out by the fixed/exponent rules, and reading that text
// back gives what the digit-gathering, 5^n * 2^n scaling algorithm gives.
// Both references below are written independently of the runtime's code.
//
// NOLT_PROPERTY_ITERATIONS lowers the count (for sanitizer builds).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>

#include "runtime/number_syntax.h"
#include "runtime/real_format.h"

namespace {
uint64_t iterations() {
  if (const char* s = std::getenv("NOLT_PROPERTY_ITERATIONS")) return std::strtoull(s, nullptr, 10);
  return 1'000'000;
}

// "%.7e" gives "[-]d.ddddddde[+-]x..."; lay its digits out.
std::string reference_format(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x > 0 ? "inf" : "-inf";
  char printed[64];
  std::snprintf(printed, sizeof printed, "%.7e", x);
  std::string s = printed;
  std::string out;
  if (s[0] == '-') {
    out = "-";
    s.erase(0, 1);
  }
  std::string digits = s.substr(0, 1) + s.substr(2, 7);
  const int point = std::stoi(s.substr(s.find('e') + 1)) + 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  const int k = static_cast<int>(digits.size());
  if ((point >= 0 && point - k > 4) || point < -3) {
    out += digits.substr(0, 1) + "." + digits.substr(1) + "e";
    if (point - 1 < 0) out += "-";
    out += std::to_string(std::abs(point - 1));
  } else {
    if (point < 1) out += "0." + std::string(static_cast<size_t>(-point), '0');
    for (int i = 0; i < k; ++i) {
      out += digits[static_cast<size_t>(i)];
      if (i + 1 == point) out += ".";
    }
    if (k < point) out += std::string(static_cast<size_t>(point - k), '0') + ".";
  }
  if (out.back() == '.') out += "0";
  return out;
}

// Reads the texts reference_format makes: gather digits while the value is
// below 2^53 (later integer digits only scale), add the exponent, bound the
// decimal magnitude by 309, then multiply or divide by 5^|n| (the squares
// 5, 5^2, 5^4, ... taken in increasing order for the bits of |n|) and scale
// by 2^n.
std::optional<double> reference_parse(const std::string& text) {
  size_t i = 0;
  const bool negative = text[0] == '-';
  if (negative) ++i;
  const double limit = 9007199254740992.0;
  double a = 0.0;
  long n = 0, significant = 0;
  bool any_digit = false;
  auto is_digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
  for (; is_digit(i); ++i) {
    any_digit = true;
    if (a >= limit) {
      ++n;
      continue;
    }
    a = a * 10 + (text[i] - '0');
    significant += a > 0;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; is_digit(i); ++i) {
      any_digit = true;
      if (a >= limit) continue;
      a = a * 10 + (text[i] - '0');
      --n;
      significant += a > 0;
    }
  }
  if (!any_digit) return std::nullopt;
  if (i < text.size() && text[i] == 'e') {
    const size_t end = text.size();
    n += std::stol(text.substr(i + 1));
    i = end;
  }
  if (i != text.size()) return std::nullopt;
  const long magnitude = significant + n;
  if (magnitude > 309) return std::nullopt;
  if (magnitude < -309) return 0.0;
  double squares[12];
  squares[0] = 5.0;
  for (int b = 1; b < 12; ++b) squares[b] = squares[b - 1] * squares[b - 1];
  double power = 1.0;
  const unsigned long e = static_cast<unsigned long>(std::labs(n));
  for (int b = 0; b < 12; ++b)
    if (e & (1ul << b)) power *= squares[b];
  double x = n > 0 ? a * power : a / power;
  x = std::scalbn(x, static_cast<int>(n));
  if (std::isinf(x)) return std::nullopt;
  return negative ? -x : x;
}

// A mix: arbitrary bit patterns (every exponent, infinities, NaNs, zeros,
// subnormals), log-uniform values around the fixed/exponent boundaries, and
// short decimals and integers, whose eighth-digit rounding is delicate.
class DoubleSource {
 public:
  double next() {
    switch (rng_() % 4) {
      case 0:
      case 1:
        return std::bit_cast<double>(rng_());
      case 2: {
        std::uniform_real_distribution<double> decade(-8.0, 14.0);
        const double x = std::pow(10.0, decade(rng_));
        return rng_() % 2 ? -x : x;
      }
      default: {
        const double integer = static_cast<double>(rng_() % 2000000000);
        const double divisor = std::pow(10.0, static_cast<double>(rng_() % 12));
        return integer / divisor;
      }
    }
  }

 private:
  std::mt19937_64 rng_{20260707};
};
}  // namespace

TEST(RealProperty, FormatMatchesReferenceAndParsesAsTheAlgorithmSays) {
  const uint64_t count = iterations();
  DoubleSource source;
  uint64_t format_mismatches = 0, parse_mismatches = 0;
  char out[REAL_TEXT_MAX];
  for (uint64_t k = 0; k < count; ++k) {
    const double x = source.next();
    const std::string text(out, format_real(x, out));
    const std::string expected = reference_format(x);
    if (text != expected && ++format_mismatches <= 10)
      ADD_FAILURE() << std::hexfloat << x << ": '" << text << "' expected '" << expected << "'";

    const std::optional<NumericValue> parsed = parse_number(text);
    const std::optional<double> reference = reference_parse(expected);
    const bool agree = parsed.has_value() == reference.has_value() &&
                       (!parsed || (!parsed->is_integer &&
                                    std::bit_cast<uint64_t>(parsed->real) == std::bit_cast<uint64_t>(*reference)));
    if (!agree && ++parse_mismatches <= 10)
      ADD_FAILURE() << "'" << text << "' parses differently from the reference";

    // Eight digits survive the round trip.
    if (parsed && std::fabs(x) >= 1e-300)
      if (!(std::fabs(parsed->real - x) <= std::fabs(x) * 6e-8) && ++parse_mismatches <= 10)
        ADD_FAILURE() << std::hexfloat << x << " came back as " << parsed->real;
  }
  EXPECT_EQ(format_mismatches, 0u);
  EXPECT_EQ(parse_mismatches, 0u);
}
