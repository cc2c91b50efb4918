// Substrings: plain ones that share their parent's characters, and
// substring trapped variables, which let a substring of a string held in a
// variable be assigned to.
#pragma once

#include <cstdint>

#include "runtime/descriptor.h"

// The n characters from position i (1-based) of `value`, the string value
// of `operand` (the operand as passed). When `operand` is a variable the
// result is a substring trapped variable on it (on its base variable when
// it is itself a substring variable, with the position adjusted); the
// caller has reserved block space for it. Otherwise the result is the plain
// substring, sharing value's characters.
Descriptor make_substring(Descriptor operand, Descriptor value, uint32_t i, uint32_t n);
