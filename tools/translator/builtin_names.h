// The built-in functions by number, as the icode format numbers them: the 66
// standard functions in alphabetical order, then the ten extension functions
// that only the extended interpreter provides.
#pragma once

#include <string_view>

constexpr int BUILTIN_STANDARD_COUNT = 66;
constexpr int BUILTIN_COUNT = 76;

// The number (1..76) of the built-in function called `name`, or 0.
int builtin_number(std::string_view name);

// The name of built-in `number` (1..76).
std::string_view builtin_name(int number);

// Whether `number` is one of the extension functions (67..76).
inline bool builtin_is_extension(int number) { return number > BUILTIN_STANDARD_COUNT; }
