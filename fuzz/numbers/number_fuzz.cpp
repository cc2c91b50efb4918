// Fuzz target: the number syntax and the text of reals. Besides the
// sanitizers, it checks what must hold for any text:
//   - white space around a number changes nothing, and a "-" in front of an
//     unsigned number negates it exactly;
//   - an integer result is the text's value, and a real result agrees with
//     the C library's reading of the same decimal text to 12 digits;
//   - a syntactically valid decimal whose value is an ordinary double is a
//     number;
//   - the text of a real is short, parses back as a number, and is within
//     the 8 significant digits it keeps of the value.
#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/number_syntax.h"
#include "runtime/real_format.h"

namespace {
[[noreturn]] void violated() { __builtin_trap(); }

bool is_space(char c) { return (c >= 9 && c <= 13) || c == ' '; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Equal results; with `exact`, reals must have the same bits (else 0.0 and
// -0.0 are equal: a number too small to represent is 0.0 whatever its sign).
bool same(const std::optional<NumericValue>& a, const std::optional<NumericValue>& b, bool exact) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  if (a->is_integer != b->is_integer) return false;
  if (a->is_integer) return a->integer == b->integer;
  return exact ? std::memcmp(&a->real, &b->real, sizeof(double)) == 0 : a->real == b->real;
}

// The text without surrounding white space, when it is a decimal number in
// the syntax (sign, digits with an optional fraction, optional exponent);
// `integer_syntax` tells whether it has neither fraction nor exponent.
std::optional<std::string> decimal_syntax(std::string_view text, bool* integer_syntax) {
  size_t b = 0, e = text.size();
  while (b < e && is_space(text[b])) ++b;
  while (e > b && is_space(text[e - 1])) --e;
  std::string_view t = text.substr(b, e - b);
  size_t i = 0, digits = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  *integer_syntax = true;
  if (i < t.size() && t[i] == '.') {
    *integer_syntax = false;
    ++i;
    while (i < t.size() && is_digit(t[i])) ++i, ++digits;
  }
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    *integer_syntax = false;
    ++i;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < t.size() && is_digit(t[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return std::nullopt;
  }
  if (i != t.size()) return std::nullopt;
  return std::string(t);
}

bool close_to(double x, double reference, double relative) {
  return std::fabs(x - reference) <= relative * std::fabs(reference);
}

// The value against the C library's reading of the same decimal.
void check_decimal(std::string_view text, const std::optional<NumericValue>& v) {
  bool integer_syntax = false;
  std::optional<std::string> decimal = decimal_syntax(text, &integer_syntax);
  if (!decimal || decimal->size() > 400) return;
  errno = 0;
  const double reference = std::strtod(decimal->c_str(), nullptr);
  const bool ordinary = errno == 0 && std::isnormal(reference) && std::fabs(reference) < 1e300;
  if (!v) {
    if (ordinary) violated();
    return;
  }
  if (v->is_integer) {
    if (!integer_syntax || static_cast<double>(v->integer) != reference) violated();
    return;
  }
  if (ordinary && !close_to(v->real, reference, 1e-12)) violated();
}

void check_real_text(double x) {
  char text[REAL_TEXT_MAX + 1];
  const size_t n = format_real(x, text);
  if (n == 0 || n > REAL_TEXT_MAX) violated();
  if (std::isnan(x) || std::isinf(x)) return;
  std::optional<NumericValue> back = parse_number(std::string_view(text, n));
  if (!back || back->is_integer) violated();
  if (std::isnormal(x) && std::fabs(x) < 1e300 && !close_to(back->real, x, 1e-7)) violated();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<NumericValue> v = parse_number(text);

  if (!same(parse_number(" \t" + std::string(text) + "\n "), v, true)) violated();
  if (!text.empty() && is_digit(text[0])) {
    std::optional<NumericValue> negated = parse_number("-" + std::string(text));
    if (v) {
      NumericValue expected = *v;
      if (expected.is_integer)
        expected.integer = static_cast<int32_t>(0u - static_cast<uint32_t>(expected.integer));
      else
        expected.real = -expected.real;
      // Radix literals wrap in 32 bits; decimal integers are at most
      // 2147483647, so their negation is exact.
      if (!same(negated, expected, false)) violated();
    } else if (negated) {
      violated();
    }
  }
  check_decimal(text, v);
  if (v && !v->is_integer) check_real_text(v->real);
  if (size >= sizeof(double)) {
    double x;
    std::memcpy(&x, data, sizeof x);
    check_real_text(x);
  }
  return 0;
}
