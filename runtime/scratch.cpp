#include "runtime/scratch.h"

#include "interp/errors.h"
#include "runtime/heap.h"

namespace {
// A megabyte for the main program: room for a few thousand nested routines
// that each hold a buffer, the deepest nesting that the largest interpreter
// stack allows.
using arena_map::MAIN_SCRATCH_BASE;
using arena_map::MAIN_SCRATCH_END;
// Co-expressions take 16 KiB at a time.
constexpr uint32_t CHUNK_SIZE = 16384;

ScratchStack main_scratch;

// Moves a growable stack on to its next chunk, taking one from the heap when
// there is none yet.
bool next_chunk(ScratchStack& s) {
  if (!s.growable) return false;
  size_t next = s.base ? s.current + 1 : 0;
  if (next == s.chunks.size()) {
    Addr chunk = heap_alloc(CHUNK_SIZE);
    if (chunk == 0) return false;
    s.chunks.push_back(chunk);
  }
  s.current = next;
  s.base = s.top = s.chunks[next];
  s.end = s.base + CHUNK_SIZE;
  return true;
}
}  // namespace

ScratchStack* current_scratch = &main_scratch;

void init_main_scratch() {
  arena_grant(MAIN_SCRATCH_BASE, MAIN_SCRATCH_END - MAIN_SCRATCH_BASE);
  main_scratch = ScratchStack{};
  main_scratch.base = main_scratch.top = MAIN_SCRATCH_BASE;
  main_scratch.end = MAIN_SCRATCH_END;
  current_scratch = &main_scratch;
}

ScratchStack main_scratch_stack() { return main_scratch; }

ScratchStack coexpr_scratch_stack() {
  ScratchStack s;
  s.growable = true;
  return s;
}

void release_scratch(ScratchStack& s) {
  if (s.growable)
    for (Addr chunk : s.chunks) heap_free(chunk);
  s = ScratchStack{};
}

Addr scratch_take_slow(uint32_t size) {
  ScratchStack& s = *current_scratch;
  if (size > CHUNK_SIZE || !next_chunk(s)) run_error_fatal(-302, nullptr);
  Addr a = s.top;
  s.top += size;
  return a;
}

void scratch_release_slow(Addr a) {
  ScratchStack& s = *current_scratch;
  // Releases come in reverse order of takes, so an address below the current
  // chunk belongs to the chunk before it.
  while (s.growable && (a < s.base || a > s.end) && s.current > 0) {
    --s.current;
    s.base = s.chunks[s.current];
    s.end = s.base + CHUNK_SIZE;
  }
  s.top = a;
}
