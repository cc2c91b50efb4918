// The number syntax: the text of a number, as a string converted at run time
// or as a numeric literal, and the value it denotes.
//
// Accepted: white space (codes 9 to 13 and 32), an optional sign, then either
// a decimal number (digits, an optional fraction, an optional exponent) or a
// radix literal (base "r" digits, base 2 to 36), then white space. A decimal
// number without fraction or exponent whose value fits in 32 bits is an
// integer; every other decimal number is a real. A radix literal is always an
// integer.
//
// The conversion is deliberately not correctly rounded: significant digits are
// gathered in a double up to 2^53 and the value is scaled by 5^n and 2^n, so
// that the interpreter and the translator, which both use this routine, give
// every text exactly the same value.
//
// Pure and self-contained (only the standard library), so that tools can
// compile it without the interpreter.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct NumericValue {
  bool is_integer;
  int32_t integer;  // when is_integer
  double real;      // otherwise
};

// The value `text` denotes, or nullopt when it is not a number. Every byte of
// `text` takes part: a NUL byte is a character like any other.
std::optional<NumericValue> parse_number(std::string_view text);
