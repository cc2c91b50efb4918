// Fused opcodes: internal instructions that the loop writes over the first
// opcode of a common instruction sequence once it has run there, so that the
// whole sequence then runs as one instruction. Only the first opcode is
// rewritten; the rest of the sequence stays as it was, so a jump into its
// middle still finds ordinary instructions, and a fused instruction whose
// fast conditions fail goes on through the unchanged bytes after it.
//
// The numbers lie above the icode opcodes. Code read from a file may hold
// them too; there they are unimplemented opcodes as before: a fused opcode
// counts only where the loop itself wrote it (see fused_code.h).
//
// Families (L: local_var, A: arg_var, K: push_int, 1: push_one; op: one of
// the eleven integer operators below):
//   NULL_LOCAL, NULL_ARG  push_null; L|A
//   BINOP                 push_null; L|A; K|1; op
//   TOP                   K|1; op                 (left operand on the stack)
//   TEST                  frame; push_null; L|A; K|1; comparison; unframe
//   ASSIGN                push_null; L; push_null; L; K|1; arithmetic; assign
//   SET                   frame; ASSIGN's sequence; unframe
//   TEST_OF               frame; push_null; push_null; L; K; arithmetic; K;
//                         comparison; unframe     (a test of x op k1 against k2)
//   EXPR2                 push_null; L; push_null; L; K|1; arithmetic;
//                         arithmetic              (x op2 (y op1 k))
//   ASSIGN_OF             push_null; L; push_null; EXPR2's sequence; K|1;
//                         arithmetic; assign      (v := (x op2 (y op1 k1)) op3 k2,
//                                                  the operators read from the code)
//   ASSIGN_CHAIN          push_null; L; push_null; push_null; push_null; L;
//                         K|1; arithmetic; K|1; arithmetic; K|1; arithmetic;
//                         assign                  (v := ((x op1 k1) op2 k2) op3 k3,
//                                                  the operators read from the code)
// TEST and TEST_OF come twice: after frame and after frame_nofail.
#pragma once

#include <cstdint>

#include "interp/opcodes.h"

// The operators that fuse, in their family order: five arithmetic ones, then
// the six numeric comparisons. FUSED_BINOPS(X, a, b) expands X(a, b, index,
// opcode) for each.
#define FUSED_ARITHMETIC(X, ...)                                                             \
  X(__VA_ARGS__, 0, OP_ADD) X(__VA_ARGS__, 1, OP_SUBTRACT) X(__VA_ARGS__, 2, OP_MULTIPLY) \
  X(__VA_ARGS__, 3, OP_DIVIDE) X(__VA_ARGS__, 4, OP_REMAINDER)
#define FUSED_COMPARISONS(X, ...)                                                          \
  X(__VA_ARGS__, 5, OP_EQ_NUM) X(__VA_ARGS__, 6, OP_NE_NUM) X(__VA_ARGS__, 7, OP_LT_NUM) \
  X(__VA_ARGS__, 8, OP_LE_NUM) X(__VA_ARGS__, 9, OP_GT_NUM) X(__VA_ARGS__, 10, OP_GE_NUM)
#define FUSED_BINOPS(X, ...) FUSED_ARITHMETIC(X, __VA_ARGS__) FUSED_COMPARISONS(X, __VA_ARGS__)
// The arithmetic list once more, for lists of pairs (a macro cannot expand
// within its own expansion).
#define FUSED_ARITHMETIC_INNER(X, ...)                                                       \
  X(__VA_ARGS__, 0, OP_ADD) X(__VA_ARGS__, 1, OP_SUBTRACT) X(__VA_ARGS__, 2, OP_MULTIPLY) \
  X(__VA_ARGS__, 3, OP_DIVIDE) X(__VA_ARGS__, 4, OP_REMAINDER)

inline constexpr int FUSED_ARITHMETIC_COUNT = 5;
inline constexpr int FUSED_BINOP_COUNT = 11;

// Operand shapes: the variable (local 0, argument 1) times two plus the
// constant (push_int 0, push_one 1). ASSIGN and SET take locals only.
inline constexpr int SHAPE_LK = 0, SHAPE_L1 = 1, SHAPE_AK = 2, SHAPE_A1 = 3;

inline constexpr uint16_t FUSED_FIRST = OPCODE_LIMIT;
inline constexpr uint16_t OPF_NULL_LOCAL = FUSED_FIRST;
inline constexpr uint16_t OPF_NULL_ARG = FUSED_FIRST + 1;
inline constexpr uint16_t OPF_BINOP = FUSED_FIRST + 2;                       // + shape * 11 + index
inline constexpr uint16_t OPF_TOP = OPF_BINOP + 4 * FUSED_BINOP_COUNT;      // + constant * 11 + index
inline constexpr uint16_t OPF_TEST = OPF_TOP + 2 * FUSED_BINOP_COUNT;       // + shape * 6 + index - 5
inline constexpr uint16_t OPF_ASSIGN = OPF_TEST + 4 * (FUSED_BINOP_COUNT - FUSED_ARITHMETIC_COUNT);  // + shape * 5 + index
inline constexpr uint16_t OPF_SET = OPF_ASSIGN + 2 * FUSED_ARITHMETIC_COUNT;  // + shape * 5 + index
inline constexpr uint16_t OPF_TEST_OF = OPF_SET + 2 * FUSED_ARITHMETIC_COUNT;  // + arithmetic * 6 + comparison - 5
inline constexpr int FUSED_TEST_COUNT = 4 * (FUSED_BINOP_COUNT - FUSED_ARITHMETIC_COUNT);
inline constexpr int FUSED_TEST_OF_COUNT = FUSED_ARITHMETIC_COUNT * (FUSED_BINOP_COUNT - FUSED_ARITHMETIC_COUNT);
inline constexpr uint16_t OPF_TEST_NOFAIL = OPF_TEST_OF + FUSED_TEST_OF_COUNT;
inline constexpr uint16_t OPF_TEST_OF_NOFAIL = OPF_TEST_NOFAIL + FUSED_TEST_COUNT;
inline constexpr uint16_t OPF_EXPR2 = OPF_TEST_OF_NOFAIL + FUSED_TEST_OF_COUNT;  // + constant * 25 + op1 * 5 + op2
inline constexpr int FUSED_EXPR2_COUNT = 2 * FUSED_ARITHMETIC_COUNT * FUSED_ARITHMETIC_COUNT;
inline constexpr uint16_t OPF_ASSIGN_OF = OPF_EXPR2 + FUSED_EXPR2_COUNT;  // + constant k1 * 2 + constant k2
inline constexpr uint16_t OPF_ASSIGN_CHAIN = OPF_ASSIGN_OF + 4;  // + k1 * 4 + k2 * 2 + k3 (each 0 or 1)
inline constexpr uint16_t FUSED_LIMIT = OPF_ASSIGN_CHAIN + 8;

// The family index of an operator, or -1 when it does not fuse.
inline constexpr int fused_binop_index(int op) {
#define FUSED_INDEX_CASE(unused, index, code) \
  if (op == code) return index;
  FUSED_BINOPS(FUSED_INDEX_CASE, 0)
#undef FUSED_INDEX_CASE
  return -1;
}

// Whether `op` is one of the operators that fuse (a cheap test for the loop).
inline constexpr uint32_t FUSED_BINOP_BITS = [] {
  uint32_t bits = 0;
  for (int op = 0; op < 32; ++op)
    if (fused_binop_index(op) >= 0) bits |= 1u << op;
  return bits;
}();
inline constexpr bool is_fusing_operator(uint32_t op) { return op < 32 && ((FUSED_BINOP_BITS >> op) & 1); }
static_assert(is_fusing_operator(OP_ADD) && is_fusing_operator(OP_GE_NUM) && !is_fusing_operator(OP_ASSIGN));

// The instruction whose opcode a fused opcode replaced.
inline constexpr uint16_t fused_first_instruction(uint16_t fused) {
  if (fused == OPF_NULL_LOCAL || fused == OPF_NULL_ARG || (fused >= OPF_BINOP && fused < OPF_TOP) ||
      (fused >= OPF_ASSIGN && fused < OPF_SET) || fused >= OPF_EXPR2)
    return OP_PUSH_NULL;
  if (fused >= OPF_TOP && fused < OPF_TEST) return fused < OPF_TOP + FUSED_BINOP_COUNT ? OP_PUSH_INT : OP_PUSH_ONE;
  return fused >= OPF_TEST_NOFAIL ? OP_FRAME_NOFAIL : OP_FRAME_ABS;
}
