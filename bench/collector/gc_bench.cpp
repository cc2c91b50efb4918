// The collector's pause and throughput on a 64000-byte block region filled
// with small lists: every list live (marking and compaction without moves),
// and half of them dropped (compaction slides every other block).
//
//   build/bench/collector/gc_bench
#include <chrono>
#include <cstdio>

#include "runtime/collect.h"
#include "runtime/heap.h"
#include "runtime/regions.h"
#include "tests/support/test_machine.h"

namespace {
using Clock = std::chrono::steady_clock;

Addr global0;

// A list of `n` one-element lists, built until the block region is full.
// Returns the number of small lists.
uint32_t fill_with_lists() {
  const uint32_t small = 24 + 36 + 8;
  const uint32_t n = (vm.block_region.available() - 24 - 36) / (small + 8);
  reserve_block_space(24 + 36 + 8 * n + n * small);
  Addr outer = new_list(n);
  Addr slots = new_list_elem(n, 0, n);
  arena_at<ListBlock>(outer)->head = arena_at<ListBlock>(outer)->tail = block_desc(TAG_LIST_ELEM, slots);
  for (uint32_t i = 0; i < n; ++i) {
    Addr l = new_list(1);
    Addr e = new_list_elem(1, 0, 1);
    store_desc(e + 36, int_desc(static_cast<int32_t>(i)));
    arena_at<ListBlock>(l)->head = arena_at<ListBlock>(l)->tail = block_desc(TAG_LIST_ELEM, e);
    store_desc(slots + 36 + 8 * i, block_desc(TAG_LIST, l));
  }
  store_desc(global0, block_desc(TAG_LIST, outer));
  return n;
}

void setup() {
  bring_up_test_machine();
  global0 = heap_alloc(8);
  vm.icode.globals = global0;
  vm.icode.global_names = vm.icode.statics = vm.icode.file_table = global0 + 8;
  Addr main = heap_alloc_guarded(20000);
  store32(main, TC_COEXPR);
  vm.main_coexpr = vm.current_coexpr = block_desc(TAG_COEXPR, main);
  vm.stack_top = main + COEXPR_STACK_OFFSET + 12;
}

double time_collections(int count) {
  auto start = Clock::now();
  for (int i = 0; i < count; ++i) collect_garbage(GC_REQUEST_COLLECT);
  return std::chrono::duration<double>(Clock::now() - start).count();
}
}  // namespace

int main() {
  setup();
  uint32_t lists = fill_with_lists();
  std::printf("block region: %u of %u bytes used by %u small lists\n", vm.block_region.used(),
              vm.block_region.size(), lists);
  const int rounds = 2000;
  double all_live = time_collections(rounds);
  std::printf("all live:  %.0f collections/s, pause %.1f us\n", rounds / all_live, 1e6 * all_live / rounds);

  // Drop every other small list, then time the collection that slides the
  // survivors down, rebuilding the region each round.
  double sliding = 0;
  const int slide_rounds = 500;
  for (int r = 0; r < slide_rounds; ++r) {
    setup();
    uint32_t n = fill_with_lists();
    Addr slots = arena_at<ListBlock>(load_desc(global0).val)->head.val;
    for (uint32_t i = 0; i < n; i += 2) store_desc(slots + 36 + 8 * i, null_desc());
    sliding += time_collections(1);
  }
  std::printf("half dead: %.0f collections/s, pause %.1f us\n", slide_rounds / sliding,
              1e6 * sliding / slide_rounds);
  return 0;
}
