// Frame markers on the interpreter stack. The stack is an array of 32-bit
// words growing upwards; `stack_top` addresses the highest word in use. The
// markers are plain words that the collector never reads as descriptors; its
// stack sweep uses these layouts to skip them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/blocks.h"

// Pushed by the frame instructions: bounds an expression.
struct ExprFrame {
  uint32_t failure_ipc;  // where execution goes when the expression fails; 0: fail outward
  uint32_t saved_expr_frame;
  uint32_t saved_gen_frame;
  int32_t depth;  // interp_depth when pushed
} NOLT_PACKED;

enum GenKind : uint32_t { GEN_BUILTIN = 1, GEN_EXPR = 2, GEN_PROC = 3 };

// Marks a suspended generator; resuming it is what failure does first.
struct GenFrame {
  uint32_t kind;  // GenKind
  uint32_t saved_expr_frame;
  uint32_t saved_gen_frame;
  uint32_t resume_ipc;
  uint32_t saved_proc_frame;  // GEN_PROC only
  uint32_t saved_arg_base;    // GEN_PROC only
} NOLT_PACKED;
inline constexpr uint32_t GEN_FRAME_SIZE = 16;
inline constexpr uint32_t GEN_PROC_FRAME_SIZE = 24;

// Pushed by invocation just above the argument array; the dynamic locals follow.
struct ProcFrame {
  int32_t nargs;
  uint32_t saved_proc_frame;
  uint32_t saved_expr_frame;
  uint32_t saved_gen_frame;
  uint32_t saved_arg_base;
  uint32_t return_ipc;
  int32_t depth;
  uint32_t scan_save;  // address of a saved &subject and &pos, or 0
} NOLT_PACKED;

static_assert(sizeof(ExprFrame) == 16);
static_assert(sizeof(GenFrame) == GEN_PROC_FRAME_SIZE && offsetof(GenFrame, saved_proc_frame) == GEN_FRAME_SIZE);
static_assert(sizeof(ProcFrame) == 32 && offsetof(ProcFrame, scan_save) == 28);

inline uint32_t gen_frame_size(Addr g) {
  return load32(g) == GEN_PROC ? GEN_PROC_FRAME_SIZE : GEN_FRAME_SIZE;
}
