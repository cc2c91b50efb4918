/*
 * Handles the activator stack where the inline versions give up: a missing or full block on a
 * push, a drained one on a pop. A drained block stays linked until the next pop frees it, and a
 * push may fill it again. Popping and peeking therefore look one block further down before they
 * take the stack as empty.
 */
#include "operators/activators.h"

#include "interp/errors.h"
#include "operators/coswitch.h"
#include "runtime/blocks.h"
#include "runtime/heap.h"
#include "runtime/regions.h"

namespace {
// k counts from 1, so passing entry_count gives the top entry; k must not be 0.
ActivatorEntry* entry(Addr block, uint32_t k) { return &arena_at<ActivatorBlock>(block)->entries[k - 1]; }
}  // namespace

int push_activator_slow(Addr c, Addr a) {
  auto* co = arena_at<CoexprBlock>(c);
  Addr b = co->activators;
  uint32_t k = b ? arena_at<ActivatorBlock>(b)->entry_count : 0;
  if (k > 0 && entry(b, k)->activator == a) {
    ++entry(b, k)->repeat;
    return RC_OK;
  }
  if (b == 0 || k + 1 > ACTIVATOR_ENTRIES) {
    Addr fresh = new_activator_block();
    // Nothing has been linked yet, so a failed allocation leaves the stack as it was.
    if (fresh == 0) return RC_ERROR;
    arena_at<ActivatorBlock>(fresh)->previous = b;
    b = fresh;
  }
  auto* block = arena_at<ActivatorBlock>(b);
  ++block->entry_count;
  *entry(b, block->entry_count) = {1, a};
  arena_at<CoexprBlock>(c)->activators = b;
  return RC_OK;
}

Addr pop_activator_slow(Addr c) {
  Addr b = arena_at<CoexprBlock>(c)->activators;
  if (b && arena_at<ActivatorBlock>(b)->entry_count == 0) {
    Addr below = arena_at<ActivatorBlock>(b)->previous;
    forget_checked_block();  // the chain may be forged: b may be any piece
    heap_free(b);
    b = below;
  }
  if (b == 0 || arena_at<ActivatorBlock>(b)->entry_count == 0) system_error("empty activator stack\n");
  auto* block = arena_at<ActivatorBlock>(b);
  ActivatorEntry* top = entry(b, block->entry_count);
  Addr activator = top->activator;
  // A repeat of 3 becomes 2 and the entry stays; a repeat of 1 removes it.
  if (top->repeat-- == 1) --block->entry_count;
  arena_at<CoexprBlock>(c)->activators = b;
  return activator;
}

Addr top_activator(Addr c) {
  Addr b = arena_at<CoexprBlock>(c)->activators;
  if (b && arena_at<ActivatorBlock>(b)->entry_count == 0) b = arena_at<ActivatorBlock>(b)->previous;
  if (b == 0 || arena_at<ActivatorBlock>(b)->entry_count == 0) return 0;
  return entry(b, arena_at<ActivatorBlock>(b)->entry_count)->activator;
}
