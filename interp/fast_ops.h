// The integer cases of the arithmetic and numeric comparison operators, for
// the instruction loop to take without calling the operator routine. Each
// gives exactly what the routine gives for two integer operands; whatever
// needs an error (overflow, division by zero) is left to the routine, which
// the loop then calls as usual.
#pragma once

#include <cstdint>

#include "interp/opcodes.h"

constexpr bool has_integer_arithmetic(int op) {
  return op == OP_ADD || op == OP_SUBTRACT || op == OP_MULTIPLY || op == OP_DIVIDE || op == OP_REMAINDER;
}

constexpr bool is_numeric_comparison(int op) {
  return op == OP_EQ_NUM || op == OP_NE_NUM || op == OP_LT_NUM || op == OP_LE_NUM || op == OP_GT_NUM ||
         op == OP_GE_NUM;
}

// x op y: true with *result set, or false when the routine must decide.
template <int Op>
inline bool integer_arithmetic(int32_t x, int32_t y, int32_t* result) {
  if constexpr (Op == OP_ADD) {
    return !__builtin_add_overflow(x, y, result);
  } else if constexpr (Op == OP_SUBTRACT) {
    return !__builtin_sub_overflow(x, y, result);
  } else if constexpr (Op == OP_MULTIPLY) {
    return !__builtin_mul_overflow(x, y, result);
  } else if constexpr (Op == OP_DIVIDE) {
    if (y == 0 || (x == INT32_MIN && y == -1)) return false;
    *result = x / y;
    return true;
  } else if constexpr (Op == OP_REMAINDER) {
    if (y == 0) return false;
    *result = y == -1 ? 0 : x % y;
    return true;
  } else {
    (void)x, (void)y, (void)result;
    return false;
  }
}

// Whether x op y holds.
template <int Op>
inline bool integer_relation(int32_t x, int32_t y) {
  if constexpr (Op == OP_EQ_NUM) return x == y;
  else if constexpr (Op == OP_NE_NUM) return x != y;
  else if constexpr (Op == OP_LT_NUM) return x < y;
  else if constexpr (Op == OP_LE_NUM) return x <= y;
  else if constexpr (Op == OP_GT_NUM) return x > y;
  else if constexpr (Op == OP_GE_NUM) return x >= y;
  else return (void)x, (void)y, false;
}
