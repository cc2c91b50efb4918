// The emulated real-mode memory of vmrun-dos: the low megabyte of the arena,
// so that a linear real-mode address is also the arena address of its byte
// and a string made over it (Peek) is the memory itself.
//
//   00000h  interrupt vector table (zeros)
//   00400h  BIOS data area: keyboard flags at 0417h, video mode, memory size
//   10000h  conventional-memory heap of GetSpace, up to A0000h (640 KiB)
//   B8000h  text video memory: 80 x 25 blank cells, light grey on black
#pragma once

#include <cstdint>

#include "runtime/arena.h"

namespace real_memory {
inline constexpr uint32_t SIZE = arena_map::DOS_MEMORY_SIZE;
inline constexpr uint32_t ADDRESS_MASK = SIZE - 1;
inline constexpr uint32_t BIOS_DATA = 0x400;
inline constexpr uint32_t KEYBOARD_FLAGS = 0x417;
inline constexpr uint32_t HEAP_BASE = 0x10000;
inline constexpr uint32_t HEAP_END = 0xA0000;
inline constexpr uint32_t TEXT_VIDEO = 0xB8000;
inline constexpr uint32_t TEXT_COLUMNS = 80;
inline constexpr uint32_t TEXT_ROWS = 25;
}  // namespace real_memory

static_assert(arena_map::DOS_MEMORY_BASE == 0, "linear real-mode addresses are arena addresses");

// The byte that segment:offset names. Addresses past the megabyte wrap around
// to its start, as on a machine whose A20 line is off.
inline Addr linear_address(uint16_t segment, uint16_t offset) {
  return ((uint32_t{segment} << 4) + offset) & real_memory::ADDRESS_MASK;
}

// The linear address that an integer address denotes: segment (A div 65536)
// x 4096 and offset A mod 65536, which is bits 0 to 19 of A.
inline Addr linear_address(int32_t a) { return static_cast<uint32_t>(a) & real_memory::ADDRESS_MASK; }

// Whether the n bytes from `a` lie inside the megabyte.
inline bool inside_real_memory(Addr a, uint64_t n) { return uint64_t{a} + n <= real_memory::SIZE; }

// Grants the megabyte (zero-filled) and lays out the BIOS data area and the
// text video memory. Everything written before is gone.
void init_real_memory();
