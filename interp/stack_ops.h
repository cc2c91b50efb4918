// Stack operations shared by the instruction loop and the routines it calls:
// region copies and the stack-local variable test.
#pragma once

#include <cstddef>
#include <cstring>

#include "interp/errors.h"
#include "interp/frames.h"
#include "interp/invoke.h"
#include "interp/loop_memory.h"
#include "runtime/machine_state.h"
#include "runtime/status.h"

// The first word of the current expression's region: after the generator
// frame `gen` if there is one, else after the expression frame `expr`.
inline Addr region_start(Addr gen, Addr expr) {
  return gen ? gen + gen_frame_size(gen) : expr + sizeof(ExprFrame);
}

// The length of the region from `start` to `end_inclusive` (the address of
// its last word): none when it ends before it starts.
inline uint32_t region_bytes(Addr start, Addr end_inclusive) {
  return end_inclusive + 4 <= start ? 0 : end_inclusive + 4 - start;
}

// Pushes the words from `start` to `end_inclusive` (the address of the last
// word) onto the stack whose top word is at `sp`; returns the new top. The
// short copies of ordinary regions are made here word by word, upwards, so
// that one running past the stack's end stops at its guard page. Long or
// overlapping ones (only malformed code overlaps) go through arena_move,
// which may copy in any order: those must fit below the end of the block,
// or the program ends with error 301 before anything is written.
inline Addr copy_region(const ArenaView& mem, Addr sp, Addr start, Addr end_inclusive) {
  if (end_inclusive + 4 <= start) return sp;
  const uint32_t bytes = end_inclusive + 4 - start;
  const Addr to = sp + 4;
  constexpr uint32_t SHORT_COPY = 128;
  if (bytes <= SHORT_COPY && start + bytes <= to) {
    // Two words at a time to an 8-byte boundary: such a store lies within
    // one page, so it stops at the guard page exactly where word stores would.
    if (((to | bytes) & 7) == 0) {
      // Up to three descriptors straight, in the same order.
      switch (bytes) {
        case 24:
          mem.set_desc(to, mem.desc(start));
          mem.set_desc(to + 8, mem.desc(start + 8));
          mem.set_desc(to + 16, mem.desc(start + 16));
          break;
        case 16:
          mem.set_desc(to, mem.desc(start));
          mem.set_desc(to + 8, mem.desc(start + 8));
          break;
        case 8:
          mem.set_desc(to, mem.desc(start));
          break;
        default:
          for (uint32_t i = 0; i < bytes; i += 8) mem.set_desc(to + i, mem.desc(start + i));
      }
    } else
      for (uint32_t i = 0; i < bytes; i += 4) mem.set_word(to + i, mem.word(start + i));
  } else {
    if (uint64_t{to} + bytes > stack_end()) run_error_fatal(-301, nullptr);
    arena_move(to, start, bytes);
  }
  return sp + bytes;
}

// Copies the `bytes` at `start` to `to` once more, where copy_region has
// copied them before without overlap, so nothing can run into the guard page:
// up to four descriptors straight, longer regions a descriptor at a time and
// a last single word when there is one.
inline void recopy_region(const ArenaView& mem, Addr to, Addr start, uint32_t bytes) {
  uint8_t* const target = mem.at<uint8_t>(to);
  const uint8_t* const source = mem.at<uint8_t>(start);
  // The region of `every i := j to k`, tested before the table of cases.
  if (bytes == 24) {
    std::memcpy(target, source, 8);
    std::memcpy(target + 8, source + 8, 8);
    std::memcpy(target + 16, source + 16, 8);
    return;
  }
  switch (bytes) {
    case 32:
      std::memcpy(target + 24, source + 24, 8);
      [[fallthrough]];
    case 24:
      std::memcpy(target + 16, source + 16, 8);
      [[fallthrough]];
    case 16:
      std::memcpy(target + 8, source + 8, 8);
      [[fallthrough]];
    case 8:
      std::memcpy(target, source, 8);
      [[fallthrough]];
    case 0:
      return;
    default:
      break;
  }
  const size_t whole = bytes & ~size_t{7};
  for (size_t i = 0; i < whole; i += 8) {
    std::memcpy(target + i, source + i, 8);
    // An empty barrier keeps the loop scalar: these regions are still too
    // short to pay for a vector loop's set-up.
    asm("" : "+r"(i));
  }
  if (bytes & 4) std::memcpy(target + whole, source + whole, 4);
}

// The stack-local variable test: the descriptor at `slot`, on its way out of
// a procedure or co-expression, is dereferenced in place when it is a
// variable that refers into the current co-expression's block at or below
// the stack top. RC_OK, or RC_ERROR with the error recorded.
int dereference_if_local(Addr slot);

// The same test, with the plain variables (the common case) taken inline.
inline int dereference_if_local(const ArenaView& mem, Addr slot) {
  const Descriptor v = mem.desc(slot);
  if (!is_variable(v)) return RC_OK;
  if (!is_plain_variable(v)) return dereference_if_local(slot);
  if (v.val >= vm.current_coexpr.val && v.val <= vm.stack_top) mem.set_desc(slot, mem.desc(v.val));
  return RC_OK;
}
