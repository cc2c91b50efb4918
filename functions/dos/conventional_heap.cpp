/*
 * Hands out zeroed pieces of emulated memory, tracked in a sorted map that allocation searches for
 * the first gap and freeing erases from.
 */
#include "functions/dos/conventional_heap.h"

#include <cstring>
#include <map>

#include "functions/dos/real_memory.h"

namespace {
constexpr uint32_t PARAGRAPH = 16;

// Pieces in use: address -> bytes taken (a multiple of PARAGRAPH).
std::map<Addr, uint32_t>& pieces() {
  static std::map<Addr, uint32_t> in_use;
  return in_use;
}
}  // namespace

void conventional_heap_reset() { pieces().clear(); }

Addr conventional_alloc(uint32_t size) {
  // Computed in 64 bits so that rounding up a huge size cannot wrap; 17 bytes take 32.
  const uint64_t taken = size == 0 ? PARAGRAPH : (uint64_t{size} + PARAGRAPH - 1) / PARAGRAPH * PARAGRAPH;
  uint64_t gap_start = real_memory::HEAP_BASE;
  for (const auto& [address, length] : pieces()) {
    // Pieces come in address order without overlap, so this difference is the free space before
    // the piece.
    if (address - gap_start >= taken) break;
    gap_start = uint64_t{address} + length;
  }
  if (gap_start + taken > real_memory::HEAP_END) return 0;
  const auto a = static_cast<Addr>(gap_start);
  pieces().emplace(a, static_cast<uint32_t>(taken));
  std::memset(arena_range(a, taken), 0, taken);
  return a;
}

bool conventional_free(Addr a) { return pieces().erase(a) == 1; }
