// Checked 32-bit integer arithmetic, shared by the arithmetic operators and
// by anything else that must not let an integer result wrap.
#pragma once

#include <cstdint>

// a + b, a - b, a * b when the result lies in the 32-bit range. Otherwise
// each ends the program with error 203 ("integer overflow") without an
// offending value; error conversion cannot turn that into failure.
int32_t checked_add(int32_t a, int32_t b);
int32_t checked_sub(int32_t a, int32_t b);
int32_t checked_mul(int32_t a, int32_t b);

// base raised to exponent, for `^` on two integers: RC_OK with *result set,
// or RC_ERROR with error 204 recorded (0 to a power of 0 or less). A negative
// exponent gives 0 for every other base. A power beyond the 32-bit range ends
// the program with error 203, as `*` does.
int int_power(int32_t base, int32_t exponent, int32_t* result);
