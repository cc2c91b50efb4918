// Activator stacks: who activated a co-expression, as a chain of
// ActivatorBlocks of up to 100 (repeat count, activator) entries each.
#pragma once

#include "runtime/arena.h"
#include "runtime/blocks.h"
#include "runtime/status.h"

// The general cases of the two below: a new block, a drained one, errors.
int push_activator_slow(Addr c, Addr a);
Addr pop_activator_slow(Addr c);

// Records activator `a` on `c`'s stack when the top block has the entry or
// the room for it; false (nothing done) when the general case must do it.
inline bool push_activator_in_place(Addr c, Addr a) {
  const Addr b = arena_at<CoexprBlock>(c)->activators;
  if (b == 0) return false;
  auto* block = arena_at<ActivatorBlock>(b);
  const uint32_t k = block->entry_count;
  if (k > 0 && block->entries[k - 1].activator == a) {
    ++block->entries[k - 1].repeat;
    return true;
  }
  if (k + 1 > ACTIVATOR_ENTRIES) return false;
  block->entries[k] = {1, a};
  block->entry_count = static_cast<uint16_t>(k + 1);
  return true;
}

// Records activator `a` on `c`'s stack: RC_OK, or RC_ERROR with error 305.
inline int push_activator(Addr c, Addr a) {
  return push_activator_in_place(c, a) ? RC_OK : push_activator_slow(c, a);
}

// Removes one activation from the top of `c`'s stack and returns its
// activator when the top block has entries; 0 (nothing done) when the
// general case must do it (an activator of 0 can only be forged).
inline Addr pop_activator_in_place(Addr c) {
  const Addr b = arena_at<CoexprBlock>(c)->activators;
  if (b == 0 || arena_at<ActivatorBlock>(b)->entry_count == 0) return 0;
  auto* block = arena_at<ActivatorBlock>(b);
  ActivatorEntry& top = block->entries[block->entry_count - 1];
  const Addr activator = top.activator;
  if (activator == 0) return 0;
  if (--top.repeat == 0) --block->entry_count;
  return activator;
}

// Removes one activation from the top and returns its activator; an empty
// stack is an internal error.
inline Addr pop_activator(Addr c) {
  const Addr a = pop_activator_in_place(c);
  return a != 0 ? a : pop_activator_slow(c);
}
// The most recent activator, without removing it (0 when there is none).
Addr top_activator(Addr c);
