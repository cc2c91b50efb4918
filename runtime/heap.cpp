#include "runtime/heap.h"

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "interp/errors.h"

namespace {
using namespace arena_map;

constexpr uint64_t GROWTH_STEP = 1u << 20;

struct Piece {
  Addr span_start;  // the bytes taken from free space: [span_start, span_end)
  Addr span_end;
  Addr guard;       // the guard page inside the span, or 0
  uint32_t size;
  HeapTag tag;
};

std::map<Addr, Addr> free_spans;  // start -> end, address order, coalesced
// The same spans by size, for best fit: the smallest span that will do,
// the lowest address among equals.
std::set<std::pair<uint32_t, Addr>> spans_by_size;
std::map<Addr, Piece> pieces;     // by piece address
// Freed guarded pieces keep their guard page and wait here, by size, for the
// next request of the same size: co-expression blocks come and go in great
// numbers, and reusing them costs no system call.
std::map<uint32_t, std::set<Addr>> guarded_cache;
std::map<Addr, Piece> cached_pieces;
uint64_t limit = HEAP_DEFAULT_LIMIT;
uint64_t granted_end = HEAP_BASE;  // the heap's granted space is [HEAP_BASE, granted_end)
uint64_t in_use = 0;
uint32_t tagged_counts[2] = {0, 0};


uint64_t round_up(uint64_t v, uint64_t m) { return (v + m - 1) / m * m; }

void forget_span(std::map<Addr, Addr>::iterator it) {
  spans_by_size.erase({it->second - it->first, it->first});
  free_spans.erase(it);
}

void add_free(Addr start, Addr end) {
  if (start >= end) return;
  arena_poison(start, end - start);
  auto next = free_spans.lower_bound(start);
  if (next != free_spans.end() && next->first == end) {
    end = next->second;
    auto after = std::next(next);
    forget_span(next);
    next = after;
  }
  if (next != free_spans.begin()) {
    auto prev = std::prev(next);
    if (prev->second == start) {
      start = prev->first;
      forget_span(prev);
    }
  }
  free_spans.emplace(start, end);
  spans_by_size.insert({end - start, start});
}

// Grants the next step of the reservation; false at the cap.
bool grow(uint64_t at_least) {
  if (granted_end >= HEAP_BASE + limit) return false;
  uint64_t step = round_up(at_least > GROWTH_STEP ? at_least : GROWTH_STEP, PAGE);
  if (granted_end + step > HEAP_BASE + limit) step = HEAP_BASE + limit - granted_end;
  if (step < at_least || step == 0) return false;
  arena_grant(static_cast<Addr>(granted_end), step);
  Addr start = static_cast<Addr>(granted_end);
  granted_end += step;
  add_free(start, static_cast<Addr>(granted_end));
  return true;
}

// Where a piece of n bytes can go inside the free span [fs, fe), or false.
bool place(Addr fs, Addr fe, uint32_t n, bool guarded, Piece& out) {
  if (!guarded) {
    uint64_t span = round_up(n, 8);
    if (uint64_t{fe} - fs < span) return false;
    out = {fs, static_cast<Addr>(fs + span), 0, n, HEAP_TAG_NONE};
    return true;
  }
  uint64_t guard = round_up(uint64_t{fs} + n, PAGE);
  if (guard + PAGE > fe) return false;
  Addr piece = static_cast<Addr>(guard - n);
  out = {static_cast<Addr>(piece & ~7u), static_cast<Addr>(guard + PAGE), static_cast<Addr>(guard), n, HEAP_TAG_NONE};
  return true;
}

Addr from_cache(uint32_t n) {
  auto bucket = guarded_cache.find(n);
  if (bucket == guarded_cache.end() || bucket->second.empty()) return 0;
  Addr addr = *bucket->second.begin();
  bucket->second.erase(bucket->second.begin());
  auto node = cached_pieces.extract(addr);
  arena_unpoison(node.mapped().span_start, node.mapped().guard - node.mapped().span_start);
  std::memset(arena_range(addr, n), 0, n);
  ++tagged_counts[HEAP_TAG_NONE];
  pieces.insert(std::move(node));
  return addr;
}

// Gives the cached guarded pieces back to free space (when a request cannot
// be met otherwise).
bool flush_cache() {
  if (cached_pieces.empty()) return false;
  for (auto& [addr, p] : cached_pieces) {
    arena_mark_guard(p.guard, false);
    arena_grant(p.guard, PAGE);
    in_use -= p.span_end - p.span_start;
    add_free(p.span_start, p.span_end);
  }
  cached_pieces.clear();
  guarded_cache.clear();
  return true;
}

Addr allocate(uint32_t n, bool guarded) {
  if (n == 0 || n > HEAP_PIECE_MAX) return 0;
  if (guarded) {
    if (Addr cached = from_cache(n)) return cached;
  }
  for (int attempt = 0; attempt < 3; ++attempt) {
    uint64_t least = guarded ? uint64_t{n} + PAGE : round_up(n, 8);
    auto first = spans_by_size.lower_bound({static_cast<uint32_t>(least > 0xFFFFFFFFu ? 0xFFFFFFFFu : least), 0});
    for (auto candidate = first; candidate != spans_by_size.end(); ++candidate) {
      Addr fs = candidate->second, fe = fs + candidate->first;
      Piece p;
      if (!place(fs, fe, n, guarded, p)) continue;
      forget_span(free_spans.find(fs));
      add_free(fs, p.span_start);
      add_free(p.span_end, fe);
      Addr addr = p.guard ? p.guard - n : p.span_start;
      arena_unpoison(p.span_start, p.span_end - p.span_start);
      std::memset(arena_range(addr, n), 0, n);
      if (p.guard) {
        arena_revoke(p.guard, PAGE);
        arena_mark_guard(p.guard, true);
      }
      pieces.emplace(addr, p);
      ++tagged_counts[HEAP_TAG_NONE];
      in_use += p.span_end - p.span_start;
      return addr;
    }
    // The last free span may end at the granted end: ask for just enough
    // more, or give back the cache first when the heap cannot grow.
    uint64_t need = uint64_t{n} + (guarded ? 2 * PAGE : 8);
    if (!grow(need) && !flush_cache()) return 0;
  }
  return 0;
}
}  // namespace

namespace heap_detail {
TaggedSet coexpr_pieces;

void TaggedSet::insert(Addr a) {
  if (contains(a)) return;
  if (2 * (count_ + 1) > slots_.size()) rehash(slots_.empty() ? 16 : 2 * slots_.size());
  place(a);
  ++count_;
}

// Backward-shift deletion: later members of the probe run move up into the
// gap unless their home lies cyclically after it.
void TaggedSet::erase(Addr a) {
  if (!contains(a)) return;
  uint32_t gap = home(a);
  while (slots_[gap] != a) gap = (gap + 1) & mask();
  for (uint32_t j = (gap + 1) & mask(); slots_[j] != 0; j = (j + 1) & mask()) {
    const uint32_t h = home(slots_[j]);
    const bool stays = gap < j ? (gap < h && h <= j) : (gap < h || h <= j);
    if (stays) continue;
    slots_[gap] = slots_[j];
    gap = j;
  }
  slots_[gap] = 0;
  --count_;
}

void TaggedSet::clear() {
  slots_.clear();
  count_ = 0;
  bits_ = 0;
}

void TaggedSet::place(Addr a) {
  uint32_t i = home(a);
  while (slots_[i] != 0) i = (i + 1) & mask();
  slots_[i] = a;
}

void TaggedSet::rehash(size_t size) {
  std::vector<Addr> old = std::move(slots_);
  slots_.assign(size, 0);
  bits_ = static_cast<uint32_t>(std::countr_zero(size));
  for (Addr a : old)
    if (a != 0) place(a);
}
}  // namespace heap_detail

bool heap_init() {
  heap_reset();
  const char* text = std::getenv("NOLTHEAPLIMIT");
  if (text && *text) {
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (*end != 0 || text[0] == '-' || v > (4ull << 30) - HEAP_BASE) {
      std::fprintf(stderr, "NOLTHEAPLIMIT=%s is not a byte count from 0 to %llu\n", text,
                   (4ull << 30) - HEAP_BASE);
      return false;
    }
    limit = v;
  } else {
    limit = HEAP_DEFAULT_LIMIT;
  }
  return true;
}

void heap_reset() {
  for (auto& [addr, p] : pieces)
    if (p.guard) arena_mark_guard(p.guard, false);
  for (auto& [addr, p] : cached_pieces) arena_mark_guard(p.guard, false);
  cached_pieces.clear();
  guarded_cache.clear();
  pieces.clear();
  free_spans.clear();
  spans_by_size.clear();
  tagged_counts[0] = tagged_counts[1] = 0;
  heap_detail::coexpr_pieces.clear();
  if (granted_end > HEAP_BASE) arena_revoke(HEAP_BASE, granted_end - HEAP_BASE);
  granted_end = HEAP_BASE;
  in_use = 0;
}

Addr heap_alloc(uint32_t n) { return allocate(n, false); }
Addr heap_alloc_guarded(uint32_t n) { return allocate(n, true); }

void heap_free(Addr piece) {
  auto it = pieces.find(piece);
  if (it == pieces.end()) system_error("heap: free of a piece not allocated");
  Piece p = it->second;
  pieces.erase(it);
  --tagged_counts[p.tag];
  if (p.tag == HEAP_TAG_COEXPR) heap_detail::coexpr_pieces.erase(piece);
  if (p.guard) {
    p.tag = HEAP_TAG_NONE;
    cached_pieces.emplace(piece, p);
    guarded_cache[p.size].insert(piece);
    arena_poison(p.span_start, p.guard - p.span_start);
    return;
  }
  in_use -= p.span_end - p.span_start;
  add_free(p.span_start, p.span_end);
}

void heap_set_tag(Addr piece, HeapTag tag) {
  auto it = pieces.find(piece);
  if (it == pieces.end()) return;
  --tagged_counts[it->second.tag];
  it->second.tag = tag;
  ++tagged_counts[tag];
  if (tag == HEAP_TAG_COEXPR)
    heap_detail::coexpr_pieces.insert(piece);
  else
    heap_detail::coexpr_pieces.erase(piece);
}


uint32_t heap_count_tagged(HeapTag tag) { return tagged_counts[tag]; }

uint64_t heap_bytes_in_use() { return in_use; }
uint64_t heap_limit() { return limit; }
void heap_set_limit(uint64_t bytes) { limit = bytes; }
bool heap_owns(Addr piece) { return pieces.count(piece) != 0; }
