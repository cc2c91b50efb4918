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

#include "runtime/arena.h"

inline constexpr uint32_t CONV_BUFFER_SIZE = 257;

struct ScratchStack {
  Addr base = 0;
  Addr top = 0;  // next free byte
  Addr end = 0;
};

// The scratch stack of the running machine stack; switched with contexts.
extern ScratchStack* current_scratch;

// Makes the scratch stack of the main program (in the static area) current.
void init_main_scratch();

// Takes `n` bytes (4-aligned) from the current scratch stack; release in reverse.
Addr scratch_take(uint32_t n);
inline void scratch_release(Addr a) { current_scratch->top = a; }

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
