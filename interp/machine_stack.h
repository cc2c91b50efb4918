// The guard against running out of machine stack. Every suspended built-in
// holds one nested call of the instruction loop on the machine stack; before
// a new level starts, the loop checks that the stack still has a safe margin
// and otherwise ends the program with error 302 ("C stack overflow").
#pragma once

#include <cstdint>

// The lowest address the running machine stack may reach (stacks grow down);
// set by the context switch for each machine stack.
extern uintptr_t machine_stack_limit;

// Left free above the end of a machine stack: room for the routines that run
// between two checks and for the error report itself.
inline constexpr uintptr_t MACHINE_STACK_MARGIN = 256 * 1024;

[[noreturn]] void machine_stack_overflow();

inline void check_machine_stack() {
  if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < machine_stack_limit) machine_stack_overflow();
}
