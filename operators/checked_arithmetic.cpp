// Integer arithmetic that never wraps: an out-of-range result ends the
// program with error 203.
#include "interp/errors.h"
#include "operators/arithmetic.h"
#include "runtime/machine_state.h"
#include "runtime/status.h"

namespace {
[[noreturn]] void overflow() { run_error_fatal(-203, nullptr); }
}  // namespace

int32_t checked_add(int32_t a, int32_t b) {
  int32_t sum;
  if (__builtin_add_overflow(a, b, &sum)) overflow();
  return sum;
}

int32_t checked_sub(int32_t a, int32_t b) {
  int32_t difference;
  if (__builtin_sub_overflow(a, b, &difference)) overflow();
  return difference;
}

int32_t checked_mul(int32_t a, int32_t b) {
  if (a == 0 || b == 0) return 0;
  int32_t product;
  if (__builtin_mul_overflow(a, b, &product)) overflow();
  return product;
}

// Square and multiply over the exponent's bits. The base is squared only
// while bits remain, so every square taken is a factor of the result: a
// square overflows only when the result would.
int int_power(int32_t base, int32_t exponent, int32_t* result) {
  if (base == 0 && exponent <= 0) {
    record_error(-204, nullptr);
    return RC_ERROR;
  }
  if (exponent < 0) {
    *result = 0;
    return RC_OK;
  }
  int32_t power = 1;
  while (exponent > 0) {
    if (exponent & 1) power = checked_mul(power, base);
    exponent >>= 1;
    if (exponent > 0) base = checked_mul(base, base);
  }
  *result = power;
  return RC_OK;
}
