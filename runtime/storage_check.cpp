/*
 * Walks the block region once from base to free, noting where each block starts and its kind, then
 * goes through the noted blocks and checks their descriptors and chains against that record. The
 * bounds are tested first because the walk relies on them, and the walk must finish before any
 * block is checked, since a pointer may lead forward to a later block. The first violation ends
 * the run through system_error.
 */
#include "runtime/storage_check.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "interp/errors.h"
#include "runtime/blocks.h"
#include "runtime/machine_state.h"

namespace {
[[noreturn]] void violated(const char* what, Addr where) {
  char message[160];
  std::snprintf(message, sizeof message, "storage check failed: %s at 0x%08x", what, where);
  system_error(message);
}

// The range test must come first: kind is a raw word from memory and would otherwise index past
// the table.
bool is_region_kind(uint32_t kind) {
  return kind < TYPE_CODE_COUNT && block_size_table[kind] != -1;
}

class Checker {
 public:
  void run() {
    check_bounds(vm.string_region, "string region bounds");
    check_bounds(vm.block_region, "block region bounds");
    walk_blocks();
    for (Addr b : starts_) check_block(b);
  }

 private:
  std::vector<Addr> starts_;  // block starts in address order
  std::vector<uint32_t> kinds_;

  static void check_bounds(const Region& r, const char* what) {
    if (r.base > r.free || r.free > r.end) violated(what, r.free);
  }

  void walk_blocks() {
    const Region& r = vm.block_region;
    for (Addr b = r.base; b < r.free;) {
      uint32_t kind = load32(b);
      if (!is_region_kind(kind)) violated("bad block kind", b);
      uint32_t size = block_size_of_kind(kind, b);
      // A minimum size keeps the walk moving, as a size of 0 would repeat the same block forever.
      // Comparing with the space left, not with b + size, cannot wrap.
      if (size < 8 || size % 4 || size > r.free - b) violated("bad block size", b);
      starts_.push_back(b);
      kinds_.push_back(kind);
      b += size;
    }
  }

  bool is_block_start(Addr a) const {
    auto it = std::lower_bound(starts_.begin(), starts_.end(), a);
    return it != starts_.end() && *it == a;
  }

  // Requires b to be a recorded start, so callers test is_block_start first; the index found in
  // starts_ also serves kinds_, which is filled in step with it.
  uint32_t kind_at(Addr b) const {
    auto it = std::lower_bound(starts_.begin(), starts_.end(), b);
    return kinds_[static_cast<size_t>(it - starts_.begin())];
  }

  void check_descriptor(Addr at) const {
    Descriptor d = load_desc(at);
    const Region& s = vm.string_region;
    if (is_string(d)) {
      if (s.contains(d.val) && uint64_t{d.val} + d.tag > s.free) violated("string past the region's free end", at);
      return;
    }
    if (!is_pointer(d) || !vm.block_region.contains(d.val)) return;
    Addr b = d.val;
    // A plain variable points at a cell within a block, with its distance from the start in words:
    // offset 3 moves b back 12 bytes.
    if (is_plain_variable(d)) b -= 4 * var_offset(d);
    if (b >= vm.block_region.free || !is_block_start(b)) violated("descriptor into no block", at);
  }

  void check_block(Addr b) const {
    uint32_t kind = load32(b);
    int32_t first = first_desc_table[kind];
    if (first > 0)
      for (Addr d = b + static_cast<uint32_t>(first); d < b + block_size_of_kind(kind, b); d += 8) check_descriptor(d);
    if (kind == TC_LIST) check_list(b);
    if (kind == TC_TABLE || kind == TC_SET) check_hash_chains(b, kind);
  }

  void check_list(Addr b) const {
    auto* list = arena_at<ListBlock>(b);
    uint64_t total = 0;
    Addr prev = 0;
    for (Descriptor e = list->head; !is_null(e); e = arena_at<ListElemBlock>(e.val)->next) {
      if (e.tag != TAG_LIST_ELEM || !is_block_start(e.val) || kind_at(e.val) != TC_LIST_ELEM)
        violated("list chain leads to no element block", b);
      auto* elem = arena_at<ListElemBlock>(e.val);
      // With no slots, first is not tested and used must be 0.
      if (elem->used > elem->slot_count || (elem->slot_count && elem->first >= elem->slot_count))
        violated("list element block out of shape", e.val);
      if ((prev == 0 && !is_null(elem->prev)) || (prev != 0 && elem->prev.val != prev))
        violated("list chain links disagree", e.val);
      total += elem->used;
      prev = e.val;
      if (total > 0xFFFFFFFFu) violated("list chain loops", b);
    }
    if ((prev == 0) != is_null(list->tail) || (prev != 0 && list->tail.val != prev))
      violated("list tail is not the last element block", b);
    if (total != list->size) violated("list size differs from its element blocks", b);
  }

  void check_hash_chains(Addr b, uint32_t kind) const {
    Addr buckets = b + (kind == TC_TABLE ? offsetof(TableBlock, buckets) : offsetof(SetBlock, buckets));
    uint32_t elem_kind = kind == TC_TABLE ? TC_TABLE_ELEM : TC_SET_ELEM;
    uint64_t count = 0;
    for (uint32_t i = 0; i < BUCKET_COUNT; ++i) {
      int64_t last_hash = INT64_MIN;
      // The link to the next element lies 8 bytes into the element, the hash 4 bytes.
      for (Descriptor e = load_desc(buckets + 8 * i); !is_null(e); e = load_desc(e.val + 8)) {
        if (!is_block_start(e.val) || kind_at(e.val) != elem_kind) violated("hash chain leads to no element", b);
        int32_t hash = load_int(e.val + 4);
        // The low 16 bits, taken unsigned, choose the bucket, so a hash of -1 counts as 65535.
        if ((static_cast<uint32_t>(hash) & 0xFFFF) % BUCKET_COUNT != i) violated("element in the wrong bucket", e.val);
        // Equal hashes may follow each other, so a loop among them is caught only by the count
        // below.
        if (hash < last_hash) violated("hash chain out of order", e.val);
        last_hash = hash;
        if (++count > 0xFFFFFFFFu) violated("hash chain loops", b);
      }
    }
    if (count != load32(b + 4)) violated("size differs from the hash chains", b);
  }
};
}  // namespace

void check_storage() { Checker().run(); }
