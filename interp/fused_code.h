// Where the loop has fused instruction sequences in the loaded code.
//
// One mark per byte of the code area: 0 where no sequence was tried, 1
// where one was tried and none fits, otherwise the fused opcode written there
// (as fused_mark). A fused opcode executes as such only where its mark says
// the loop wrote it; anywhere else (code from the file that holds such a
// number, or any address outside the code area) it is an unimplemented opcode.
#pragma once

#include <cstdint>

#include "interp/fused_opcodes.h"
#include "runtime/arena.h"

struct FusedMarks {
  uint16_t* marks = nullptr;
  Addr code = 0;      // the first byte of the code area
  uint32_t size = 0;  // its length; 0 before a program starts
};
extern FusedMarks fused_marks;

inline constexpr uint16_t FUSED_TRIED = 1;
inline constexpr uint16_t fused_mark(uint16_t fused) { return static_cast<uint16_t>(fused - FUSED_FIRST + 2); }

// The mark at `at`, or FUSED_TRIED outside the code area (nothing fuses there).
inline uint16_t fused_mark_at(Addr at) {
  const uint32_t offset = at - fused_marks.code;
  return offset < fused_marks.size ? fused_marks.marks[offset] : FUSED_TRIED;
}

// Whether the loop wrote the fused opcode `fused` at `at`.
inline bool is_fused_at(Addr at, uint16_t fused) { return fused_mark_at(at) == fused_mark(fused); }

// A program starts: forgets every mark and covers the current code area.
void fused_code_reset();

// Fuses the sequence that starts with the push_null at `at`, or marks it
// tried. Called by the loop on the push_null's execution, before its effect.
void fuse_after_push_null(Addr at);

// The same for a push_int or push_one at `at` that an operator follows.
void fuse_after_push_constant(Addr at);

// The same for a frame instruction at `at` that has just been resolved into
// its absolute twin, or a frame_nofail that a push_null follows.
void fuse_after_frame(Addr at);
