/*
 * Reserves 4 GiB of address space as a table indexed by address, one byte each, and keeps at most
 * one page-aligned part of it writable. Opening a part first replaces the previous one with fresh
 * pages, so its old marks read as zero.
 */
#include "interp/fused_mark_table.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdio>

#include "runtime/program_end.h"

uint8_t* fused_mark_table = nullptr;

namespace {
constexpr uint64_t PAGE = arena_map::PAGE;
constexpr uint64_t RESERVATION = 1ull << 32;

// The part opened last.
uint8_t* open_start = nullptr;
uint64_t open_bytes = 0;

[[noreturn]] void table_fail(const char* what) {
  std::fprintf(stderr, "System error: %s\n", what);
  std::fflush(stderr);
  end_fatal();
}
}  // namespace

void fused_mark_table_init() {
  if (fused_mark_table) return;
  void* p = mmap(nullptr, RESERVATION, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) table_fail("cannot reserve the address space of the code marks");
  fused_mark_table = static_cast<uint8_t*>(p);
}

void fused_mark_table_open(Addr from, uint32_t size) {
  fused_mark_table_init();
  // Fresh read-only pages in place of the old ones: zero, and no memory.
  if (open_bytes && mmap(open_start, open_bytes, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED,
                         -1, 0) == MAP_FAILED)
    table_fail("cannot return the storage of the code marks");
  open_bytes = 0;
  // A zero size just closes the previous part; the whole table is then read-only.
  if (size == 0) return;
  const uint64_t lo = from & ~(PAGE - 1);
  // The 64-bit sum keeps a range ending near 4 GiB from wrapping. With 4096-byte pages, from
  // 0x1ff0 and size 0x20 open 0x1000 up to 0x3000.
  const uint64_t hi = std::min((uint64_t{from} + size + PAGE - 1) & ~(PAGE - 1), RESERVATION);
  open_start = fused_mark_table + lo;
  if (mprotect(open_start, hi - lo, PROT_READ | PROT_WRITE) != 0) table_fail("cannot grant access to the code marks");
  open_bytes = hi - lo;
}
