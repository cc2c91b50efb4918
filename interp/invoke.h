// Invocation: calling procedures, built-in functions and record
// constructors, selecting an argument by integer, and looking procedures up
// by name.
#pragma once

#include <cstdint>

#include "interp/frames.h"
#include "runtime/blocks.h"
#include "runtime/descriptor.h"
#include "runtime/machine_state.h"

// Margin of the interpreter-stack test of the main co-expression.
inline constexpr uint32_t STACK_MARGIN = 400;

// The first word of the running co-expression's interpreter stack.
inline Addr stack_start() { return vm.current_coexpr.val + COEXPR_STACK_OFFSET; }

// The end of the running co-expression's block: nothing may be written there.
inline uint64_t stack_end() {
  if (vm.current_coexpr.val == vm.main_coexpr.val) return vm.stack_limit;
  return uint64_t{vm.current_coexpr.val} + static_cast<uint32_t>(vm.settings.coexp_size);
}

// Whether a call made with the stack top at `call_top` passes the stack test
// and leaves room for a procedure frame with `dynamic_count` locals right
// above it (no arguments added or dropped). When it does not, invoke_value
// ends the program with error 301.
inline bool procedure_frame_fits(Addr call_top, int32_t dynamic_count) {
  const uint64_t frame_end = uint64_t{call_top} + sizeof(ProcFrame) + 8ull * static_cast<uint32_t>(dynamic_count) + 4;
  if (__builtin_expect(vm.current_coexpr.val == vm.main_coexpr.val, 1))
    return uint64_t{call_top} + STACK_MARGIN <= vm.stack_limit && frame_end <= vm.stack_limit;
  return frame_end <= stack_end();
}

// The call instruction's work for n arguments on the stack (the callee below
// them). Returns one of the INVOKE_ results; for INVOKE_BUILTIN and
// INVOKE_BUILTIN_COUNTED *args and *count receive the argument array and its
// final count.
int invoke_value(int32_t n, Addr* args, int* count);

// string_to_procedure: the procedure named by the string *d for `arity`
// arguments, searched among the globals first and then the built-in names.
// TC_PROC with *d replaced by its descriptor, or CV_FAILED.
int string_to_procedure(Descriptor* d, int arity);
