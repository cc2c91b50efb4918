// The number syntax of the runtime: the text of a numeric literal, or of a
// string converted to a number at run time, and the value it denotes. The
// translator converts every numeric literal with this routine so that a literal
// and the same text converted by the running program are the same value.
//
// Accepted: optional white space, an optional sign, then either a decimal
// number (digits with an optional fraction and exponent) or a radix literal
// (base "r" digits, base 2 to 36), then optional white space.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct NumericValue {
  bool is_integer;
  int32_t integer;  // when is_integer
  double real;      // otherwise
};

// The value `text` denotes, or nullopt when it is not a number.
std::optional<NumericValue> parse_number(std::string_view text);
