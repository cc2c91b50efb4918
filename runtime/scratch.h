// Conversion buffers: 257-byte areas in the arena (256 characters and a
// terminator) into which conversions write the strings they produce. A
// descriptor of such a string points into the buffer, so the buffer must be
// arena memory, and it must live as long as the routine that took it.
//
// Buffers come from a scratch stack that belongs to the running machine stack
// (each co-expression has its own), in last-in first-out order, exactly like
// the frames of the routines that hold them:
//
//     ConvBuffer buf;
//     if (to_string(d, buf.addr()) == CV_FAILED) ...
//
// Routines that suspend may hold a buffer across the suspension. A scratch
// stack that runs out ends the program with error 302, as a machine stack
// would.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/arena.h"

inline constexpr uint32_t CONV_BUFFER_SIZE = 257;

// A stack of scratch bytes. The main program's is one fixed area of the
// static region; a co-expression's grows by chunks from the general heap,
// taken at its first use and freed with the co-expression.
struct ScratchStack {
  Addr base = 0;  // the current chunk
  Addr top = 0;   // next free byte
  Addr end = 0;
  bool growable = false;
  std::vector<Addr> chunks;  // growable stacks: every chunk taken so far
  size_t current = 0;        // index of the current chunk in `chunks`
};

// The scratch stack of the running machine stack; switched with contexts.
extern ScratchStack* current_scratch;

// Makes the scratch stack of the main program (in the static area) current.
void init_main_scratch();
// The main program's scratch stack, for the context that runs it.
ScratchStack main_scratch_stack();
// A new, empty, growable scratch stack for a co-expression.
ScratchStack coexpr_scratch_stack();
// Returns a growable stack's chunks to the heap.
void release_scratch(ScratchStack& s);

// Takes `n` bytes (4-aligned) from the current scratch stack; release in
// reverse order of taking. Inline for the common case, where the current
// chunk has the room or holds the address; the rest is out of line.
Addr scratch_take_slow(uint32_t size);
void scratch_release_slow(Addr a);

inline Addr scratch_take(uint32_t n) {
  ScratchStack& s = *current_scratch;
  const uint32_t size = (n + 3) & ~3u;
  if (s.end - s.top < size) return scratch_take_slow(size);
  const Addr a = s.top;
  s.top += size;
  return a;
}

inline void scratch_release(Addr a) {
  ScratchStack& s = *current_scratch;
  if (s.growable && (a < s.base || a > s.end)) {
    scratch_release_slow(a);
    return;
  }
  s.top = a;
}

class ConvBuffer {
 public:
  ConvBuffer() : addr_(scratch_take(CONV_BUFFER_SIZE)) {}
  ~ConvBuffer() { scratch_release(addr_); }
  ConvBuffer(const ConvBuffer&) = delete;
  ConvBuffer& operator=(const ConvBuffer&) = delete;
  Addr addr() const { return addr_; }
  char* host() const { return reinterpret_cast<char*>(arena_range(addr_, CONV_BUFFER_SIZE)); }

 private:
  Addr addr_;
};
