#include "runtime/number_syntax.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace {
constexpr double TWO_TO_53 = 9007199254740992.0;
constexpr double INTEGER_MAX = 2147483647.0;
// Numbers whose decimal magnitude (significant digits plus scale) exceeds
// this are not numbers; below its negative they are 0.0.
constexpr int64_t MAGNITUDE_BOUND = 309;
// Exponent digits beyond this cannot change the outcome; the cap keeps the
// arithmetic in range.
constexpr int64_t EXPONENT_CAP = 1'000'000;

bool is_space(int c) { return (c >= 9 && c <= 13) || c == ' '; }
bool is_digit(int c) { return c >= '0' && c <= '9'; }

// Value of a digit or letter in a radix literal, -1 for anything else.
int radix_digit_value(int c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

class Scanner {
 public:
  explicit Scanner(std::string_view text) : text_(text) {}
  // The next byte, or -1 at the end.
  int peek() const { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_]) : -1; }
  int next() {
    int c = peek();
    ++pos_;
    return c;
  }
  bool take(char a, char b) {
    if (peek() != a && peek() != b) return false;
    ++pos_;
    return true;
  }
  void skip_space() {
    while (is_space(peek())) ++pos_;
  }
  // Trailing white space is allowed, nothing else.
  bool ends_here() {
    skip_space();
    return pos_ == text_.size();
  }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// The digits of a decimal number gathered so far: the first digits up to the
// 2^53 limit in `value`, and the power of ten that the text scales them by.
struct DecimalDigits {
  double value = 0.0;
  int64_t scale = 0;
  int64_t significant = 0;
  bool any = false;

  void add_integer_digit(int d) {
    any = true;
    if (value < TWO_TO_53) {
      value = 10.0 * value + d;
      if (value > 0.0) ++significant;
    } else {
      ++scale;
    }
  }
  void add_fraction_digit(int d) {
    any = true;
    if (value < TWO_TO_53) {
      value = 10.0 * value + d;
      --scale;
      if (value > 0.0) ++significant;
    }
  }
};

double power_of_five(uint64_t e) {
  double result = 1.0, square = 5.0;
  while (e != 0) {
    if (e & 1) result *= square;
    e >>= 1;
    if (e != 0) square *= square;
  }
  return result;
}

NumericValue integer_value(int32_t i) { return NumericValue{true, i, 0.0}; }
NumericValue real_value(double x) { return NumericValue{false, 0, x}; }

// After "base r": the digits of a radix literal, accumulated in 32 bits.
std::optional<NumericValue> finish_radix(Scanner& s, double base_value, bool negative) {
  if (!(base_value >= 2.0 && base_value <= 36.0)) return std::nullopt;
  const auto base = static_cast<uint32_t>(base_value);
  uint32_t value = 0;
  for (int d; (d = radix_digit_value(s.peek())) >= 0; s.next()) {
    if (static_cast<uint32_t>(d) >= base) return std::nullopt;
    value = value * base + static_cast<uint32_t>(d);
  }
  if (!s.ends_here()) return std::nullopt;
  if (negative) value = 0u - value;
  return integer_value(static_cast<int32_t>(value));
}

// The real a * 10^scale, computed as a * 5^scale * 2^scale.
std::optional<NumericValue> scaled_real(const DecimalDigits& digits, bool negative) {
  const int64_t magnitude = digits.significant + digits.scale;
  if (magnitude > MAGNITUDE_BOUND) return std::nullopt;
  if (magnitude < -MAGNITUDE_BOUND) return real_value(0.0);
  // Here |scale| <= 309 + 17, so 5^|scale| and the product stay finite.
  const int64_t scale = digits.scale;
  const double power = power_of_five(static_cast<uint64_t>(scale < 0 ? -scale : scale));
  double x = scale > 0 ? digits.value * power : digits.value / power;
  x = std::ldexp(x, static_cast<int>(scale));
  if (std::isinf(x)) return std::nullopt;
  return real_value(negative ? -x : x);
}
}  // namespace

std::optional<NumericValue> parse_number(std::string_view text) {
  Scanner s(text);
  s.skip_space();
  bool negative = false;
  if (s.peek() == '+' || s.peek() == '-') negative = s.next() == '-';

  DecimalDigits digits;
  while (is_digit(s.peek())) digits.add_integer_digit(s.next() - '0');
  if (s.take('r', 'R')) return finish_radix(s, digits.value, negative);

  bool real_syntax = false;
  if (s.take('.', '.')) {
    real_syntax = true;
    while (is_digit(s.peek())) digits.add_fraction_digit(s.next() - '0');
  }
  if (!digits.any) return std::nullopt;

  if (s.take('e', 'E')) {
    real_syntax = true;
    bool negative_exponent = false;
    if (s.peek() == '+' || s.peek() == '-') negative_exponent = s.next() == '-';
    if (!is_digit(s.peek())) return std::nullopt;
    int64_t exponent = 0;
    while (is_digit(s.peek())) exponent = std::min(exponent * 10 + (s.next() - '0'), EXPONENT_CAP);
    digits.scale += negative_exponent ? -exponent : exponent;
  }
  if (!s.ends_here()) return std::nullopt;

  if (!real_syntax && digits.value <= INTEGER_MAX) {
    const auto i = static_cast<int32_t>(digits.value);
    return integer_value(negative ? -i : i);
  }
  return scaled_real(digits, negative);
}
