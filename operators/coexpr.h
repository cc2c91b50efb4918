// Co-expressions: creation, refresh, and the three transfers that the
// activation, result and failure instructions make.
#pragma once

#include "runtime/arena.h"

// x @ C with x at `x_slot` and C above it: activates C, transmitting x.
// Returns false when the activation fails (C failed, or an error that &error
// converted); true when x's slot holds the result.
bool coexpr_activate(Addr x_slot);

// The running co-expression's body produced the value at `value_slot`
// (false after a converted error: the instruction fails).
bool coexpr_result(Addr value_slot);

// The running co-expression's body failed.
void coexpr_fail();

// Sets up what co-expressions need before the program runs.
void init_coexprs();
