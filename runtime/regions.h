// The storage regions and allocation.
//
// Reserve, then allocate: a routine that will allocate first reserves, in one
// call, everything it is about to allocate. Only the reservations (and the
// general-heap blocks below) can start a collection; after a successful
// reservation no collection happens until the next one, so addresses obtained
// meanwhile stay valid. The allocation routines never collect.
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/arena.h"
#include "runtime/blocks.h"
#include "runtime/collect.h"
#include "runtime/machine_state.h"
#include "runtime/sanitizer.h"
#include "runtime/status.h"


// Collection request kinds.
inline constexpr int GC_REQUEST_COLLECT = 0;
inline constexpr int GC_REQUEST_BLOCK = 1;
inline constexpr int GC_REQUEST_STRING = 2;
inline constexpr int GC_REQUEST_HEAP = 3;

// Takes the icode buffer and the three regions from the general heap; returns
// the address of the icode buffer. Sizes over 65535 or a refused request end
// start-up with "insufficient memory".
Addr init_regions(uint32_t icode_size);

// Inline for the common case, where the space is free and no stress
// collection is due; the rest (collections, errors) is out of line.
int reserve_block_space_slow(uint32_t n);
int reserve_string_space_slow(uint32_t n);

inline int reserve_block_space(uint32_t n) {
  if (!gc_stress_mode && vm.block_region.available() >= n) return RC_OK;
  return reserve_block_space_slow(n);
}

inline int reserve_string_space(uint32_t n) {
  if (!gc_stress_mode && vm.string_region.available() >= n) return RC_OK;
  return reserve_string_space_slow(n);
}

// An allocation beyond what was reserved ends the program.
[[noreturn]] void string_allocation_botch();
[[noreturn]] void block_allocation_botch();

// n bytes taken at the free end of `r`; `botch` ends the program when they
// were not reserved.
inline Addr take_region_space(Region& r, uint32_t n, void (*botch)()) {
  if (r.available() < n) botch();
  const Addr a = r.free;
#ifdef NOLT_HAVE_ASAN
  arena_unpoison(a, n);
#endif
  r.free += n;
  return a;
}

// n bytes at the string region's free end, contents left to the caller.
inline Addr new_string_space(uint32_t n) { return take_region_space(vm.string_region, n, string_allocation_botch); }

// n bytes at the string region's free end, a copy of the n bytes at `src`
// (which may lie in the string region itself).
inline Addr new_string(Addr src, uint32_t n) {
  const Addr a = new_string_space(n);
  // n is within the region's size, so both ranges lie inside the arena's
  // reservation.
  if (n) std::memmove(arena_base + a, arena_base + src, n);
  return a;
}

// A copy of host bytes.
Addr new_string_from_host(const void* src, uint32_t n);

inline Addr new_block(uint32_t size, uint32_t kind) {
  const Addr b = take_region_space(vm.block_region, size, block_allocation_botch);
  store32(b, kind);
  return b;
}

Addr new_real(double x);
Addr new_cset();
Addr new_file(uint32_t stream, uint32_t status, Descriptor name);
Addr new_record(uint32_t n, Addr constructor);
Addr new_list(uint32_t n);
Addr new_list_elem(uint32_t slots, uint32_t first, uint32_t used);
Addr new_table(Descriptor default_value);
Addr new_table_elem();
Addr new_set();
Addr new_set_elem(Descriptor member, int32_t hash);
inline Addr new_substr_var(uint32_t length, uint32_t position, Descriptor base) {
  const Addr b = new_block(sizeof(SubstrVarBlock), TC_SUBSTR_VAR);
  auto* v = arena_at<SubstrVarBlock>(b);
  v->length = length;
  v->position = position;
  v->base = base;
  return b;
}
Addr new_table_elem_var(Descriptor table, Descriptor key, int32_t hash);
Addr new_refresh(uint32_t entry, uint32_t saved, uint32_t locals);

// General-heap blocks: these collect once and retry when the heap refuses, and
// record error 305 and return 0 when it still refuses.
Addr new_coexpr();
Addr new_activator_block();
