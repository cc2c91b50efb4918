// The arena: one reservation of host address space that holds every byte a
// Nolt program or its icode can address.
//
// Nolt addresses are 32-bit (`Addr`). The arena reserves 8 GiB of address space
// with no access rights and grants access only to the ranges in use, so any
// 32-bit address, plus any length below 2^31, lands inside the reservation: a
// wrong address in a malformed icode file can at worst touch a page without
// access, which the fault handler turns into a clean internal-error exit. It can
// never reach host memory outside the arena.
//
// Address map:
//   [0, 1 MiB)            emulated real-mode memory (extension functions only)
//   [1 MiB, 15 MiB)       static data: static blocks, built-in procedure blocks,
//                         static strings, the start-up code
//   [15 MiB, 16 MiB)      the main program's scratch stack (conversion buffers)
//   [16 MiB, 16 MiB+cap)  the general heap (regions, icode image, co-expressions)
//   the rest              never granted
//
// Blocks are packed and may lie at any even (or odd) address, so fields are read
// and written through the accessors below, which compile to plain loads and
// stores on x86-64 and keep the sanitizers quiet on unaligned data.
#pragma once

#include <cstdint>
#include <cstring>

using Addr = uint32_t;

namespace arena_map {
inline constexpr uint64_t RESERVATION = 8ull << 30;
inline constexpr Addr DOS_MEMORY_BASE = 0;
inline constexpr Addr DOS_MEMORY_SIZE = 1u << 20;
inline constexpr Addr STATIC_BASE = 1u << 20;
inline constexpr Addr STATIC_END = 15u << 20;
inline constexpr Addr MAIN_SCRATCH_BASE = 15u << 20;
inline constexpr Addr MAIN_SCRATCH_END = 16u << 20;
inline constexpr Addr HEAP_BASE = 16u << 20;
inline constexpr uint64_t PAGE = 4096;
}  // namespace arena_map

// Host address of arena byte 0; set once by arena_init.
extern uint8_t* arena_base;

// Reserves the arena and installs the fault handler. Idempotent.
void arena_init();

// Grants read/write access to [a, a + len) (rounded out to whole pages), or
// takes it away. Both end the program with an internal error if the host
// refuses.
void arena_grant(Addr a, uint64_t len);
void arena_revoke(Addr a, uint64_t len);

// Host pointer to `len` bytes at `a`. The only accessor that hands out host
// pointers for ranges; a range of 2^31 bytes or more is an internal error.
uint8_t* arena_range(Addr a, uint64_t len);

// Host pointer to one fixed-size object at `a` (sizeof(T) is small, so the
// object always lies inside the reservation).
template <class T>
inline T* arena_at(Addr a) {
  return reinterpret_cast<T*>(arena_base + a);
}

inline uint32_t load32(Addr a) {
  uint32_t w;
  std::memcpy(&w, arena_base + a, 4);
  return w;
}
inline void store32(Addr a, uint32_t w) { std::memcpy(arena_base + a, &w, 4); }
inline uint16_t load16(Addr a) {
  uint16_t w;
  std::memcpy(&w, arena_base + a, 2);
  return w;
}
inline void store16(Addr a, uint16_t w) { std::memcpy(arena_base + a, &w, 2); }
inline uint8_t load8(Addr a) { return arena_base[a]; }
inline void store8(Addr a, uint8_t b) { arena_base[a] = b; }
inline int32_t load_int(Addr a) { return static_cast<int32_t>(load32(a)); }
inline void store_int(Addr a, int32_t v) { store32(a, static_cast<uint32_t>(v)); }
inline double load_double(Addr a) {
  double d;
  std::memcpy(&d, arena_base + a, 8);
  return d;
}
inline void store_double(Addr a, double d) { std::memcpy(arena_base + a, &d, 8); }

// Copies between arena ranges; the ranges may overlap.
void arena_move(Addr dst, Addr src, uint32_t len);

// Marks a range as off limits (or usable again) for AddressSanitizer, which
// cannot see the arena's own bookkeeping. No effect in other builds.
void arena_poison(Addr a, uint32_t len);
void arena_unpoison(Addr a, uint32_t len);
// Whether arena_poison marks anything (default true). A harness that runs
// hostile icode turns it off: such code may read any arena address on
// purpose, which is allowed, so only accesses outside the arena are errors.
extern bool arena_poisoning;

// Fault handling. A fault inside the reservation ends the program as an
// internal error. A fault on a registered stack guard page instead jumps to
// the handler installed by the interpreter (it reports interpreter stack
// overflow), once per installation: a guard fault during that report, and
// any before a handler is installed, end like any other fault.
using GuardFaultHandler = void (*)();
void arena_set_guard_fault_handler(GuardFaultHandler handler);
// Marks the page at `a` (page aligned) as a stack guard, or clears the mark.
void arena_mark_guard(Addr page, bool is_guard);
