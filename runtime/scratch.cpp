#include "runtime/scratch.h"

#include "interp/errors.h"

namespace {
// A megabyte: room for a few thousand nested routines that each hold a
// buffer, the deepest nesting that the largest interpreter stack allows.
using arena_map::MAIN_SCRATCH_BASE;
using arena_map::MAIN_SCRATCH_END;

ScratchStack main_scratch;
}  // namespace

ScratchStack* current_scratch = &main_scratch;

void init_main_scratch() {
  arena_grant(MAIN_SCRATCH_BASE, MAIN_SCRATCH_END - MAIN_SCRATCH_BASE);
  main_scratch = {MAIN_SCRATCH_BASE, MAIN_SCRATCH_BASE, MAIN_SCRATCH_END};
  current_scratch = &main_scratch;
}

Addr scratch_take(uint32_t n) {
  ScratchStack& s = *current_scratch;
  uint32_t size = (n + 3) & ~3u;
  if (s.end - s.top < size) run_error_fatal(-302, nullptr);
  Addr a = s.top;
  s.top += size;
  return a;
}
