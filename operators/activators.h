// Activator stacks: who activated a co-expression, as a chain of
// ActivatorBlocks of up to 100 (repeat count, activator) entries each.
#pragma once

#include "runtime/arena.h"

// Records activator `a` on `c`'s stack: RC_OK, or RC_ERROR with error 305.
int push_activator(Addr c, Addr a);
// Removes one activation from the top and returns its activator; an empty
// stack is an internal error.
Addr pop_activator(Addr c);
// The most recent activator, without removing it (0 when there is none).
Addr top_activator(Addr c);
