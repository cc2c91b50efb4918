// The guard against running out of machine stack. Every suspended built-in
// holds one nested call of the instruction loop on the machine stack; before
// a new level starts, the loop checks that the stack still has a safe margin
// and otherwise ends the program with error 302 ("C stack overflow").
#pragma once

#include <cstdint>

// The lowest address the running machine stack may reach (stacks grow down).
extern uintptr_t machine_stack_limit;

// Sets the limit for the stack the caller runs on, which has `size` bytes
// below the caller's frame.
void set_machine_stack_limit(uintptr_t size);
// Sets the limit for the process's initial stack, from its resource limit.
void init_main_machine_stack();

[[noreturn]] void machine_stack_overflow();

inline void check_machine_stack() {
  if (reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) < machine_stack_limit) machine_stack_overflow();
}
