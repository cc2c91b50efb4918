// Stack operations shared by the instruction loop and the routines it calls:
// expression frames, region copies, leaving a procedure, and the stack-local
// variable test.
#pragma once

#include "interp/frames.h"
#include "runtime/machine_state.h"

// The first word of the current expression's region: after the generator
// frame `gen` if there is one, else after the expression frame `expr`.
inline Addr region_start(Addr gen, Addr expr) {
  return gen ? gen + gen_frame_size(gen) : expr + sizeof(ExprFrame);
}

// Pushes the words from `start` to `end_inclusive` (the address of the last
// word) onto the stack whose top word is at `sp`; returns the new top.
Addr copy_region(Addr sp, Addr start, Addr end_inclusive);

// Pushes an expression frame with the given failure address and makes it the
// current one.
inline void push_expr_frame(Addr& sp, Addr failure_ipc) {
  Addr f = sp + 4;
  *arena_at<ExprFrame>(f) = {failure_ipc, vm.expr_frame, vm.gen_frame, vm.interp_depth};
  vm.expr_frame = f;
  vm.gen_frame = 0;
  sp = f + sizeof(ExprFrame) - 4;
}

// Restores the caller's expr_frame, gen_frame, arg_base and proc_frame from
// the current procedure frame and returns the caller's ipc.
inline Addr leave_procedure() {
  auto* pf = arena_at<ProcFrame>(vm.proc_frame);
  vm.expr_frame = pf->saved_expr_frame;
  vm.gen_frame = pf->saved_gen_frame;
  Addr ipc = pf->return_ipc;
  vm.arg_base = pf->saved_arg_base;
  vm.proc_frame = pf->saved_proc_frame;
  return ipc;
}

// The stack-local variable test: the descriptor at `slot`, on its way out of
// a procedure or co-expression, is dereferenced in place when it is a
// variable that refers into the current co-expression's block at or below
// the stack top. RC_OK, or RC_ERROR with the error recorded.
int dereference_if_local(Addr slot);
