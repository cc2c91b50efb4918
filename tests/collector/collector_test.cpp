// The collector on data built directly in the arena: what survives, where it
// moves, and what happens when the qualifier list overflows.
#include <gtest/gtest.h>

#include <string>

#include "runtime/collect.h"
#include "runtime/heap.h"
#include "runtime/regions.h"
#include "runtime/storage_check.h"
#include "tests/support/test_machine.h"

namespace {
// Builds lists, records, strings and co-expressions by hand, makes some of them reachable through
// globals, calls collect_garbage and checks the addresses, contents and space in use afterwards.
// Garbage is usually allocated first, because live data above it then has to move down by exactly
// the size of that garbage. A value held only in a C++ local is not a root and its address is not
// updated, so a test stores it in a global before collecting and reloads it from there afterwards.
constexpr uint32_t GLOBALS = 8;

// A machine with a main co-expression whose stack holds only the start-up
// frame, and an icode area of GLOBALS globals, all null: the globals are the
// only roots a test sets.
class Collector : public ::testing::Test {
 protected:
  void SetUp() override { start({}); }

  // Can run again inside a test: the overflow test calls it a second time to get a smaller
  // qualifier list than SetUp asked for.
  void start(TestMachineSizes sizes) {
    bring_up_test_machine(sizes);
    Addr globals = heap_alloc(8 * GLOBALS);
    vm.icode.globals = globals;
    // The globals take 64 bytes (8 descriptors of 8 bytes), and the tables after them all start
    // where the globals end, which leaves them empty.
    vm.icode.global_names = globals + 8 * GLOBALS;
    vm.icode.statics = vm.icode.file_table = vm.icode.global_names;
    for (uint32_t i = 0; i < GLOBALS; ++i) store_desc(global(i), null_desc());
    Addr main = heap_alloc_guarded(20000);
    store32(main, TC_COEXPR);
    vm.main_coexpr = vm.current_coexpr = block_desc(TAG_COEXPR, main);
    // A nonzero stack top also tells the collector that there is a stack to work from;
    // BeforeAnyStackOnlyCounts clears it to get the other case.
    vm.stack_top = main + COEXPR_STACK_OFFSET + 12;
  }

  // There is no range check: i must stay below GLOBALS, so the last valid descriptor starts at
  // offset 56.
  static Addr global(uint32_t i) { return vm.icode.globals + 8 * i; }

  static Descriptor string(const std::string& text) {
    EXPECT_EQ(reserve_string_space(static_cast<uint32_t>(text.size())), RC_OK);
    return str_desc(static_cast<uint32_t>(text.size()),
                    new_string_from_host(text.data(), static_cast<uint32_t>(text.size())));
  }

  // For strings only: the tag of a string descriptor is its length, so one with tag 3 yields three
  // characters.
  static std::string text(Descriptor d) {
    return std::string(reinterpret_cast<const char*>(arena_range(d.val, d.tag)), d.tag);
  }

  // One reservation covers both blocks, so no collection can come between the two allocations
  // while the list is known only to a local. The size is a 24-byte list header, a 36-byte element
  // header and 8 bytes per slot: 76 bytes for n = 2. Slot i holds the integer i.
  static Addr list_of(uint32_t n) {
    EXPECT_EQ(reserve_block_space(24 + 36 + 8 * n), RC_OK);
    Addr l = new_list(n);
    Addr e = new_list_elem(n, 0, n);
    arena_at<ListBlock>(l)->head = arena_at<ListBlock>(l)->tail = block_desc(TAG_LIST_ELEM, e);
    for (uint32_t i = 0; i < n; ++i) store_desc(e + 36 + 8 * i, int_desc(static_cast<int32_t>(i)));
    return l;
  }
};
}  // namespace

TEST_F(Collector, BeforeAnyStackOnlyCounts) {
  vm.stack_top = 0;
  // No root refers to this list, so a real collection would have reclaimed it; unchanged use shows
  // that nothing was swept.
  list_of(3);
  uint32_t used = vm.block_region.used();
  collect_garbage(GC_REQUEST_COLLECT);
  EXPECT_EQ(vm.collections_total, 1u);
  EXPECT_EQ(vm.block_region.used(), used);
}

TEST_F(Collector, GarbageIsReclaimedAndLiveBlocksSlideDown) {
  list_of(5);  // garbage
  Addr live = list_of(2);
  store_desc(global(0), block_desc(TAG_LIST, live));
  collect_garbage(GC_REQUEST_COLLECT);
  Descriptor l = load_desc(global(0));
  // The dead list takes 24 + 36 + 40 = 100 bytes, so the live one slides down by 100 to the base
  // of the region.
  EXPECT_EQ(l.val, vm.block_region.base);
  EXPECT_EQ(vm.block_region.used(), 24u + 36 + 16);
  auto* list = arena_at<ListBlock>(l.val);
  EXPECT_EQ(list->size, 2u);
  // Reads through the list's own head descriptor, which the collector must have adjusted to the
  // element block's new place.
  EXPECT_TRUE(load_desc(list->head.val + 36 + 8) == int_desc(1));
  check_storage();
}

TEST_F(Collector, AVariableIntoAFieldKeepsItsBlockAlive) {
  list_of(4);  // garbage below, so the record moves
  ASSERT_EQ(reserve_block_space(16 + 24), RC_OK);
  Addr rec = new_record(3, 0x123456);
  store_desc(rec + 16 + 8, int_desc(42));
  // The only root points into the middle of the record, at field 1 (16 + 8 = 24 bytes in), with
  // the field's offset in the tag. No global refers to the record itself.
  store_desc(global(1), var_desc(rec + 16 + 8, record_field_offset(1)));
  collect_garbage(GC_REQUEST_COLLECT);
  Descriptor v = load_desc(global(1));
  EXPECT_EQ(v.tag, TAG_VAR | record_field_offset(1));
  EXPECT_EQ(v.val, vm.block_region.base + 16 + 8);
  EXPECT_TRUE(load_desc(v.val) == int_desc(42));
  EXPECT_EQ(load32(vm.block_region.base), TC_RECORD);
}

// The 16 bytes of garbage make both strings move down by 16. Live text counts once, so 6 bytes
// remain in use and not 6 + 3 = 9.
TEST_F(Collector, OverlappingStringsStayOverlapping) {
  string("garbage garbage ");
  Descriptor whole = string("abcdef");
  Descriptor middle = str_desc(3, whole.val + 2);
  store_desc(global(0), middle);
  store_desc(global(1), whole);
  collect_garbage(GC_REQUEST_COLLECT);
  Descriptor w = load_desc(global(1)), m = load_desc(global(0));
  EXPECT_EQ(w.val, vm.string_region.base);
  EXPECT_EQ(m.val, w.val + 2);
  EXPECT_EQ(text(w), "abcdef");
  EXPECT_EQ(text(m), "cde");
  EXPECT_EQ(vm.string_region.used(), 6u);
}

TEST_F(Collector, StringsInsideLiveBlocksMove) {
  string("xxxxxxxxxx");
  Descriptor s = string("kept");
  ASSERT_EQ(reserve_block_space(16 + 8), RC_OK);
  Addr rec = new_record(1, 0x123456);
  // The record field is the only reference to the string, so the collector has to update a
  // descriptor inside a block, not just the roots.
  store_desc(rec + 16, s);
  store_desc(global(0), block_desc(TAG_RECORD, rec));
  collect_garbage(GC_REQUEST_COLLECT);
  Descriptor moved = load_desc(load_desc(global(0)).val + 16);
  EXPECT_EQ(moved.val, vm.string_region.base);
  EXPECT_EQ(text(moved), "kept");
}

TEST_F(Collector, QualifierListOverflowLeavesStringsButCompactsBlocks) {
  start({.ql_size = 8});  // room for two string addresses
  string("garbage");
  // Three live strings at separate addresses are one more than the list can hold.
  for (uint32_t i = 0; i < 3; ++i) store_desc(global(i), string("s" + std::to_string(i)));
  list_of(2);  // garbage block
  Addr live = list_of(1);
  store_desc(global(4), block_desc(TAG_LIST, live));
  uint32_t strings_used = vm.string_region.used();
  collect_garbage(GC_REQUEST_COLLECT);
  EXPECT_TRUE(vm.qualifier_overflow);
  EXPECT_EQ(vm.string_region.used(), strings_used);
  EXPECT_EQ(load_desc(global(4)).val, vm.block_region.base);
  // No string moved, so even the last one stored still reads correctly, whether or not its address
  // fitted in the list.
  EXPECT_EQ(text(load_desc(global(2))), "s2");
  EXPECT_EQ(reserve_string_space(vm.string_region.available() + 1), RC_ERROR);
  EXPECT_EQ(vm.error_number, -304);
}

TEST_F(Collector, ALongChainOfElementBlocksDoesNotRecurse) {
  // A list of a thousand element blocks of one slot each, threaded head to
  // tail: marking it nests once per block.
  const uint32_t n = 1000;
  // Each element block takes 36 + 8 = 44 bytes. Reserving all 44024 bytes at once keeps the
  // addresses in list and prev valid throughout the loop.
  ASSERT_EQ(reserve_block_space(24 + n * 44), RC_OK);
  Addr list = new_list(n);
  Addr prev = 0;
  for (uint32_t i = 0; i < n; ++i) {
    Addr e = new_list_elem(1, 0, 1);
    store_desc(e + 36, int_desc(static_cast<int32_t>(i)));
    if (prev) {
      arena_at<ListElemBlock>(prev)->next = block_desc(TAG_LIST_ELEM, e);
      arena_at<ListElemBlock>(e)->prev = block_desc(TAG_LIST_ELEM, prev);
    } else {
      arena_at<ListBlock>(list)->head = block_desc(TAG_LIST_ELEM, e);
    }
    prev = e;
  }
  arena_at<ListBlock>(list)->tail = block_desc(TAG_LIST_ELEM, prev);
  store_desc(global(0), block_desc(TAG_LIST, list));
  uint32_t used = vm.block_region.used();
  collect_garbage(GC_REQUEST_COLLECT);
  // Everything is reachable, so a block missed anywhere along the chain would show as a drop in
  // use.
  EXPECT_EQ(vm.block_region.used(), used);
  check_storage();
}

TEST_F(Collector, UnreachableCoexpressionsAreFreed) {
  vm.settings.coexp_size = 8000;
  Addr kept = new_coexpr();
  Addr dropped = new_coexpr();
  Addr activators = new_activator_block();
  arena_at<CoexprBlock>(dropped)->activators = activators;
  store_desc(global(0), block_desc(TAG_COEXPR, kept));
  // Static, so that the lambda can write to it without a capture.
  static Addr released = 0;
  coexpr_release_hook = [](Addr b) { released = b; };
  collect_garbage(GC_REQUEST_HEAP);
  // Cleared before the checks, so that the hook does not stay set for later tests.
  coexpr_release_hook = nullptr;
  EXPECT_EQ(released, dropped);
  EXPECT_FALSE(heap_owns(dropped));
  EXPECT_FALSE(heap_owns(activators));
  EXPECT_TRUE(heap_owns(kept));
  EXPECT_EQ(vm.coexpr_list, kept);
  // Survivors must come out with the plain type code in kind, so a collector that marks through
  // this word has to undo its mark.
  EXPECT_EQ(arena_at<CoexprBlock>(kept)->kind, TC_COEXPR);
  EXPECT_EQ(arena_at<CoexprBlock>(vm.main_coexpr.val)->kind, TC_COEXPR);
}

TEST_F(Collector, ACoexpressionReachedOnlyFromAnActivatorStackSurvives) {
  vm.settings.coexp_size = 8000;
  Addr a = new_coexpr(), b = new_coexpr();
  Addr act = new_activator_block();
  // The count makes entry 0 part of the stack. The path to b is then global 0, a, its activator
  // block, entry 0.
  arena_at<ActivatorBlock>(act)->entry_count = 1;
  arena_at<ActivatorBlock>(act)->entries[0] = {1, b};
  arena_at<CoexprBlock>(a)->activators = act;
  store_desc(global(0), block_desc(TAG_COEXPR, a));
  collect_garbage(GC_REQUEST_COLLECT);
  EXPECT_TRUE(heap_owns(a));
  EXPECT_TRUE(heap_owns(b));
  EXPECT_EQ(arena_at<CoexprBlock>(b)->kind, TC_COEXPR);
}
