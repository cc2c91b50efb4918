// Machine contexts: each co-expression runs the instruction loop on a machine
// stack of its own, outside the arena, and `coswitch` moves between them.
//
// A machine stack is an anonymous mapping with a guard page below it,
// committed lazily by the host as it is touched, made at a co-expression's
// first activation and returned to a small pool when the collector frees the
// block, so that creating and dropping many co-expressions costs no system
// calls each. The main program runs on a large mapped stack of the same kind.
//
// A co-expression block's `context` field holds the index of its slot in the
// table of machine contexts (plus one; 0 before the first activation) and the
// stack address recorded at creation. The slot records the block that owns
// it, and every use checks that it still does.
#pragma once

#include <cstdint>

#include "runtime/arena.h"
#include "runtime/blocks.h"

// Runs `body` on the main program's machine stack; `body` must not return.
[[noreturn]] void run_on_main_context(Addr main_block, void (*body)());

// Gives a co-expression that has never run its machine context; false when
// the host refuses the stack.
bool make_context(Addr block);
// A machine context (defined in coswitch.cpp); its object never moves.
struct MachineContext;

namespace context_detail {
// A slot of the table of contexts: the block that owns it (0 for a free
// slot) and its context.
struct ContextSlot {
  Addr owner;
  MachineContext* context;
};
// The table, mirrored from its vector for the lookups below.
extern ContextSlot* slots;
extern uint32_t slot_count;
// The handle (slot index plus one) of the context that is running.
extern uint32_t running_handle;
// The block that an activation last found to be a genuine co-expression
// block with a context, with that handle and context.
extern Addr checked_block;
extern uint32_t checked_handle;
extern MachineContext* checked_context;
}  // namespace context_detail

// The machine context of the block when the block owns one, else null: it is
// running or has run (the main co-expression always has one). Unlike the
// block's fields, which icode can overwrite, the table of contexts says so
// reliably.
inline MachineContext* owned_context(Addr block) {
  const uint32_t index = arena_at<CoexprBlock>(block)->context[0] - 1;  // a handle of 0 wraps
  if (index >= context_detail::slot_count) return nullptr;
  const context_detail::ContextSlot& slot = context_detail::slots[index];
  if (slot.owner != block) return nullptr;
  if (slot.context == nullptr) __builtin_unreachable();  // every slot has its context
  return slot.context;
}
inline bool owns_context(Addr block) { return owned_context(block) != nullptr; }

// The context of `block` when it is the block last checked and its handle
// still names the same context, else null. A genuine block stays genuine
// until its piece of the heap is freed; whatever frees a piece that may be
// a co-expression block (the collector's sweep through release_context, a
// drained activator block) forgets the checked block first.
inline MachineContext* checked_context_of(Addr block) {
  using namespace context_detail;
  if (block != checked_block || arena_at<CoexprBlock>(block)->context[0] != checked_handle) return nullptr;
  if (checked_context == nullptr) __builtin_unreachable();  // it came from owned_context
  return checked_context;
}
// Records `block`, found genuine and owning `context`, as the block checked.
inline void remember_checked_block(Addr block, MachineContext* context) {
  context_detail::checked_block = block;
  context_detail::checked_handle = arena_at<CoexprBlock>(block)->context[0];
  context_detail::checked_context = context;
}
inline void forget_checked_block() { context_detail::checked_block = 0; }

// Whether the block's handle names the running context, that is, whether it
// is the running co-expression and its handle is intact.
inline bool names_running_context(Addr block) {
  return arena_at<CoexprBlock>(block)->context[0] == context_detail::running_handle;
}

// Continues `next`, a context that has run before, saving the running one;
// returns when a later switch comes back. Nothing happens when `next` is the
// running context (a co-expression that activates itself goes on where it is).
void resume_context(MachineContext* next);
// The running context.
MachineContext* running_context();

// Saves the running machine context in `from`'s slot and continues `to`.
// With first set, `to` has never run (make_context has given it a context)
// and the instruction loop starts there with kind 0. Returns when a later
// switch comes back to `from`.
void coswitch(Addr from, Addr to, bool first);

// Releases the machine context of a co-expression block the collector frees.
void release_context(Addr block);

// The signal-handler side of the interpreter-stack guard: leaves the handler
// for the running context's own reporting point.
[[noreturn]] void stack_guard_fault();

// Drops every context (for a machine reset in tests and fuzzing).
void reset_contexts();
