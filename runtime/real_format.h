// The text of a real: rounded to 8 significant digits, in fixed notation
// ("3.14159", "100.0", "0.001") unless the decimal point would lie more than
// four places past the digits or more than three zeros before them, then in
// exponent notation ("1.e20", "1.2345e-5"). Trailing zeros of the digits are
// dropped, and a text that ends in "." gets a "0". Infinities and NaNs give
// "inf", "-inf" and "nan". Independent of the locale.
//
// Pure and self-contained (only the standard library).
#pragma once

#include <cstddef>

// No real's text is longer than this.
inline constexpr size_t REAL_TEXT_MAX = 32;

// Writes the text of `x` to `out` (no terminator) and returns its length.
size_t format_real(double x, char* out);
