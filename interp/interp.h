// The instruction loop.
#pragma once

#include "interp/calling.h"
#include "interp/frames.h"

// Executes instructions from `ipc`. With kind GEN_BUILTIN it first suspends
// the result in slot 0 of the argument array at `args`: it pushes a GEN_BUILTIN
// generator frame and a copy of the current expression's values, then goes on
// as if the routine had returned. Returns SIG_RESUME when the program fails
// back into that generator, an unwinding signal when a frame made by an outer
// level is removed, or (outermost level) at the halt instruction.
int interp(int kind, Addr args);
