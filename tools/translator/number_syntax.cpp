/*
 * Scans a number's text once from left to right, gathering decimal digits into a double and a
 * power of ten. Those digits then become an integer, the base of a radix literal, or a real that
 * is scaled at the end. Text left over after the trailing white space makes the whole scan fail,
 * so a valid prefix is not enough.
 */
#include "tools/translator/number_syntax.h"

#include <cmath>

namespace {

constexpr double TWO_TO_53 = 9007199254740992.0;
constexpr int DIGIT_LIMIT = 309;     // largest decimal magnitude of a real
constexpr long EXPONENT_CAP = 100000;  // exponents beyond this only saturate

bool is_space(char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Value of a radix digit (0..35), or -1 for a character that is none.
int digit_value(char c) {
  if (is_digit(c)) return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return -1;
}

class NumberScanner {
 public:
  explicit NumberScanner(std::string_view text) : text_(text) {}

  std::optional<NumericValue> scan() {
    skip_space();
    bool negative = false;
    if (peek() == '+' || peek() == '-') negative = get() == '-';

    bool any_digit = false;
    while (is_digit(peek())) {
      any_digit = true;
      accumulate(get() - '0', false);
    }
    // The digits read so far are the base. With none, value_ is still 0 and the range check in
    // scan_radix refuses it.
    if (peek() == 'r' || peek() == 'R') {
      ++pos_;
      return scan_radix(negative);
    }
    bool saw_point = false;
    if (peek() == '.') {
      saw_point = true;
      ++pos_;
      while (is_digit(peek())) {
        any_digit = true;
        accumulate(get() - '0', true);
      }
    }
    // Digits on either side of the point will do: "5." and ".5" pass, while "." and a lone sign
    // fail.
    if (!any_digit) return std::nullopt;
    bool saw_exponent = false;
    if (peek() == 'e' || peek() == 'E') {
      saw_exponent = true;
      ++pos_;
      if (!scan_exponent()) return std::nullopt;
    }
    if (!at_end_after_space()) return std::nullopt;

    // Plain digits above 2147483647 become a real instead, and the limit also makes negating i
    // safe from overflow. The sign is not considered here, so "-2147483648" is a real too.
    if (!saw_point && !saw_exponent && value_ <= 2147483647.0) {
      int32_t i = static_cast<int32_t>(value_);
      return NumericValue{true, negative ? -i : i, 0.0};
    }
    return make_real(negative);
  }

 private:
  // The '\0' at the end matches no digit, sign or letter, which stops the scanning loops. get()
  // has no such check and may only follow a peek() that matched.
  char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
  char get() { return text_[pos_++]; }
  void skip_space() {
    while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  }
  bool at_end_after_space() {
    skip_space();
    return pos_ == text_.size();
  }

  // One digit of the integer part (fraction false) or of the fraction. Digits
  // past 2^53 cannot change the value's precision: in the integer part they
  // only scale it, in the fraction they are dropped.
  void accumulate(int digit, bool fraction) {
    // For "12345678901234567890" the first 17 digits go into value_, and the last three only raise
    // scale_ to 3.
    if (value_ < TWO_TO_53) {
      value_ = 10.0 * value_ + digit;
      // Leading zeros are not counted: "0.05" ends with value_ 5, significant_ 1 and scale_ -2.
      if (value_ > 0) ++significant_;
      if (fraction) --scale_;
    } else if (!fraction) {
      ++scale_;
    }
  }

  bool scan_exponent() {
    bool negative = false;
    if (peek() == '+' || peek() == '-') negative = get() == '-';
    if (!is_digit(peek())) return false;
    long exponent = 0;
    while (is_digit(peek())) {
      exponent = exponent * 10 + (get() - '0');
      // Capping at each digit keeps a long exponent from overflowing.
      if (exponent > EXPONENT_CAP) exponent = EXPONENT_CAP;
    }
    scale_ += negative ? -exponent : exponent;
    return true;
  }

  std::optional<NumericValue> scan_radix(bool negative) {
    // Checked before the cast, so the base is known to fit an int and to be from 2 to 36.
    if (value_ < 2.0 || value_ > 36.0) return std::nullopt;
    int base = static_cast<int>(value_);
    uint32_t result = 0;  // wraps past 32 bits
    while (is_digit(peek()) || is_letter(peek())) {
      int d = digit_value(get());
      if (d >= base) return std::nullopt;
      result = result * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
    }
    if (!at_end_after_space()) return std::nullopt;
    // Negating while unsigned is defined for every value; 16rFFFFFFFF is -1 and its negation is 1.
    if (negative) result = 0u - result;
    return NumericValue{true, static_cast<int32_t>(result), 0.0};
  }

  // a * 10^n computed as a * 5^n * 2^n, 5^|n| by repeated squaring. Zero
  // digits denote zero whatever the exponent ("0e400" is 0.0, not an error).
  std::optional<NumericValue> make_real(bool negative) const {
    if (value_ == 0.0) return NumericValue{false, 0, negative ? -0.0 : 0.0};
    // Estimates the decimal size before any scaling: 1e308 gives 309 and goes on, 1e309 gives 310
    // and is refused. Below -309 the result stays zero rather than failing.
    long magnitude = static_cast<long>(significant_) + scale_;
    if (magnitude > DIGIT_LIMIT) return std::nullopt;
    double result = 0.0;
    if (magnitude >= -DIGIT_LIMIT) {
      double power = 1.0, square = 5.0;
      // For 1e3, k is 3: power becomes 5, then 125, and ldexp multiplies by 2^3 to give 1000. A
      // negative scale divides by the power instead.
      for (long k = scale_ < 0 ? -scale_ : scale_; k != 0; k >>= 1) {
        if (k & 1) power *= square;
        square *= square;
      }
      result = scale_ > 0 ? value_ * power : value_ / power;
      result = std::ldexp(result, static_cast<int>(scale_));
      if (std::isinf(result) || std::isnan(result)) return std::nullopt;
    }
    return NumericValue{false, 0, negative ? -result : result};
  }

  std::string_view text_;
  size_t pos_ = 0;
  // The number read is value_ * 10^scale_, and significant_ counts the digits held in value_.
  double value_ = 0.0;
  int significant_ = 0;
  long scale_ = 0;
};

}  // namespace

std::optional<NumericValue> parse_number(std::string_view text) {
  return NumberScanner(text).scan();
}
