// Where the loop has fused instruction sequences in the loaded code.
//
// One mark per byte of the code area: 0 where no sequence was tried, 1
// where one was tried and none fits, otherwise the fused opcode written there
// (as fused_mark). A fused opcode executes as such only where its mark says
// the loop wrote it; anywhere else (code from the file that holds such a
// number, or any address outside the code area) it is an unimplemented opcode.
//
// The loop reads the marks from a byte table over all addresses
// (fused_mark_table.h), which is zero outside the code area and holds each
// mark as one byte inside it (fused_byte_mark): the mark itself for the
// first fused opcodes, FUSED_BYTE_SHARED for those beyond a byte, whose
// check reads the exact mark too. The exact marks are kept for the code area
// alone.
#pragma once

#include <cstdint>

#include "interp/fused_mark_table.h"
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
// A mark as one byte.
inline constexpr uint8_t FUSED_BYTE_SHARED = 255;
inline constexpr uint8_t fused_byte_mark(uint16_t mark) {
  return mark < FUSED_BYTE_SHARED ? static_cast<uint8_t>(mark) : FUSED_BYTE_SHARED;
}
static_assert(fused_mark(FUSED_FIRST) == FUSED_TRIED + 1);

// The mark at `at`, or FUSED_TRIED outside the code area (nothing fuses there).
inline uint16_t fused_mark_at(Addr at) {
  const uint32_t offset = at - fused_marks.code;
  return offset < fused_marks.size ? fused_marks.marks[offset] : FUSED_TRIED;
}

// Whether the loop wrote the fused opcode `fused` at `at`, read from the byte
// table.
inline bool is_fused_at(Addr at, uint16_t fused) {
  const uint8_t byte = fused_mark_table[at], expected = fused_byte_mark(fused_mark(fused));
  if (expected != FUSED_BYTE_SHARED) return byte == expected;
  return byte == FUSED_BYTE_SHARED && fused_mark_at(at) == fused_mark(fused);
}

// Whether nothing has been tried at `at`, as the byte table tells it: true
// also outside the code area, where the fusing routines below do nothing.
inline bool untried_at(Addr at) { return fused_mark_table[at] == 0; }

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
