// The general heap: pieces of at most 65535 bytes for the icode image, the
// regions, co-expression blocks and activator blocks.
//
// Pieces come from the arena above 16 MiB, best fit (the lowest address among
// spans of the best size), so the same program with the same input gets the
// same addresses on every run (the order of co-expressions in sorts depends
// on it). Free space is kept outside the arena, by address and by size, and
// coalesced on every free; freed guarded pieces keep their guard and are
// reused for requests of the same size, until space runs short. The heap
// grows by granting access to more of the reservation, a megabyte at a time, up
// to a cap (NOLTHEAPLIMIT bytes, default 1 GiB); past the cap it refuses.
//
// A guarded piece ends exactly at a page that has no access rights: a block
// holding an interpreter stack is placed so, and a run past its last byte
// faults on the guard instead of damaging the next piece.
#pragma once

#include <cstdint>
#include <vector>

#include "runtime/arena.h"

inline constexpr uint32_t HEAP_PIECE_MAX = 65535;
inline constexpr uint64_t HEAP_DEFAULT_LIMIT = 1ull << 30;

// Reads NOLTHEAPLIMIT and makes the heap empty. Returns false (after writing a
// message to standard error) when the variable is not a valid byte count.
bool heap_init();
// Drops every piece and returns the granted space to the host.
void heap_reset();

// A piece of `n` bytes (1..65535), zero-filled, 8-aligned unless guarded; 0
// when the heap refuses.
Addr heap_alloc(uint32_t n);
Addr heap_alloc_guarded(uint32_t n);
// Frees a piece that heap_alloc or heap_alloc_guarded returned; any other
// address is an internal error.
void heap_free(Addr piece);

// What a piece holds, for the collector, which must tell a genuine
// co-expression block from any other address a forged descriptor may name.
enum HeapTag : uint8_t { HEAP_TAG_NONE, HEAP_TAG_COEXPR };
void heap_set_tag(Addr piece, HeapTag tag);

namespace heap_detail {
// The addresses of the pieces tagged as co-expression blocks, mirrored from
// the heap's own record of its pieces into an open hash table (linear
// probing; 0 marks an empty slot, as no piece lies at 0), so that telling a
// genuine block from any other address takes a few instructions however
// many pieces there are.
class TaggedSet {
 public:
  bool contains(Addr a) const {
    if (count_ == 0) return false;
    for (uint32_t i = home(a);; i = (i + 1) & mask()) {
      if (slots_[i] == a) return true;
      if (slots_[i] == 0) return false;
    }
  }
  void insert(Addr a);
  void erase(Addr a);
  void clear();

 private:
  uint32_t mask() const { return static_cast<uint32_t>(slots_.size() - 1); }
  uint32_t home(Addr a) const { return (a * 0x9E3779B1u) >> (32 - bits_); }
  void place(Addr a);
  void rehash(size_t size);

  std::vector<Addr> slots_;  // a power of two in size, at most half full
  uint32_t count_ = 0;
  uint32_t bits_ = 0;  // log2 of the size
};
// Changed only by the heap itself.
extern TaggedSet coexpr_pieces;
}  // namespace heap_detail

// The tag of the piece that starts at `addr`; HEAP_TAG_NONE for any other
// address.
inline HeapTag heap_tag(Addr addr) {
  return heap_detail::coexpr_pieces.contains(addr) ? HEAP_TAG_COEXPR : HEAP_TAG_NONE;
}
uint32_t heap_count_tagged(HeapTag tag);

// Figures for tests and the soak runs.
uint64_t heap_bytes_in_use();
uint64_t heap_limit();
void heap_set_limit(uint64_t bytes);
bool heap_owns(Addr piece);
