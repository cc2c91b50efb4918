// Bit operations on 32-bit two's-complement integers: iand, ior, ixor, icom
// and ishift. Every argument must convert to an integer (error 101).
#include <cstdint>

#include "functions/builtins.h"
#include "functions/function_support.h"

namespace {
// Converts slots 1 and 2 and stores op(i, j) in slot 0.
template <class Op>
int binary_bits(Addr args, Op op) {
  int32_t i = 0, j = 0;
  if (!integer_of_slot(args, 1, &i) || !integer_of_slot(args, 2, &j)) return SIG_FAIL;
  return result(args, int_desc(static_cast<int32_t>(op(static_cast<uint32_t>(i), j))));
}
}  // namespace

int fn_iand(Addr args) {
  return binary_bits(args, [](uint32_t i, int32_t j) { return i & static_cast<uint32_t>(j); });
}

int fn_ior(Addr args) {
  return binary_bits(args, [](uint32_t i, int32_t j) { return i | static_cast<uint32_t>(j); });
}

int fn_ixor(Addr args) {
  return binary_bits(args, [](uint32_t i, int32_t j) { return i ^ static_cast<uint32_t>(j); });
}

// ishift(i, j): left by j places for j > 0, a logical right shift by -j
// places for j < 0; shifts of 32 places or more leave nothing.
int fn_ishift(Addr args) {
  return binary_bits(args, [](uint32_t i, int32_t j) -> uint32_t {
    if (j >= 32 || j <= -32) return 0;
    return j >= 0 ? i << j : i >> -j;
  });
}

int fn_icom(Addr args) {
  int32_t i = 0;
  if (!integer_of_slot(args, 1, &i)) return SIG_FAIL;
  return result(args, int_desc(~i));
}
