#include "runtime/real_format.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {
constexpr int SIGNIFICANT_DIGITS = 8;

// A real rounded to 8 significant digits: the digits, with trailing zeros
// dropped (at least one kept), and the number of them that stand before the
// decimal point (which may be zero or negative).
struct RoundedReal {
  bool negative = false;
  char digits[SIGNIFICANT_DIGITS];
  int count = 0;
  int point = 0;
};

// The rounding is exactly that of the exponential conversion "%.7e" of the C
// library, done without the locale: "d.ddddddde[+-]x".
RoundedReal round_to_digits(double x) {
  char text[REAL_TEXT_MAX];
  const auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific,
                                 SIGNIFICANT_DIGITS - 1).ptr;
  RoundedReal r;
  const char* p = text;
  if (*p == '-') {
    r.negative = true;
    ++p;
  }
  r.digits[0] = *p++;
  ++p;  // the decimal point
  for (int i = 1; i < SIGNIFICANT_DIGITS; ++i) r.digits[i] = *p++;
  ++p;  // 'e'
  int exponent = 0;
  std::from_chars(*p == '+' ? p + 1 : p, end, exponent);
  r.point = exponent + 1;
  r.count = SIGNIFICANT_DIGITS;
  while (r.count > 1 && r.digits[r.count - 1] == '0') --r.count;
  return r;
}

class TextOut {
 public:
  explicit TextOut(char* out) : start_(out), at_(out) {}
  void put(char c) { *at_++ = c; }
  void put(const char* s, size_t n) {
    std::memcpy(at_, s, n);
    at_ += n;
  }
  void put_zeros(int n) {
    for (int i = 0; i < n; ++i) put('0');
  }
  void put_decimal(int n) { at_ = std::to_chars(at_, start_ + REAL_TEXT_MAX, n).ptr; }
  char last() const { return at_[-1]; }
  size_t length() const { return static_cast<size_t>(at_ - start_); }

 private:
  char* start_;
  char* at_;
};

bool wants_exponent_form(const RoundedReal& r) {
  return (r.point >= 0 && r.point - r.count > 4) || r.point < -3;
}

void put_exponent_form(TextOut& t, const RoundedReal& r) {
  t.put(r.digits[0]);
  t.put('.');
  t.put(r.digits + 1, static_cast<size_t>(r.count - 1));
  t.put('e');
  t.put_decimal(r.point - 1);  // with its "-" when negative
}

void put_fixed_form(TextOut& t, const RoundedReal& r) {
  if (r.point < 1) {
    t.put("0.", 2);
    t.put_zeros(-r.point);
    t.put(r.digits, static_cast<size_t>(r.count));
    return;
  }
  if (r.count <= r.point) {
    t.put(r.digits, static_cast<size_t>(r.count));
    t.put_zeros(r.point - r.count);
    t.put('.');
    return;
  }
  t.put(r.digits, static_cast<size_t>(r.point));
  t.put('.');
  t.put(r.digits + r.point, static_cast<size_t>(r.count - r.point));
}

size_t put_non_finite(double x, char* out) {
  const char* text = std::isnan(x) ? "nan" : x < 0 ? "-inf" : "inf";
  const size_t n = std::strlen(text);
  std::memcpy(out, text, n);
  return n;
}
}  // namespace

size_t format_real(double x, char* out) {
  if (!std::isfinite(x)) return put_non_finite(x, out);
  const RoundedReal r = round_to_digits(x);
  TextOut t(out);
  if (r.negative) t.put('-');
  if (wants_exponent_form(r))
    put_exponent_form(t, r);
  else
    put_fixed_form(t, r);
  if (t.last() == '.') t.put('0');
  return t.length();
}
