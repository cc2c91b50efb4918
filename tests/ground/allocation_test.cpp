// Regions, reservations and what each allocation routine initialises.
#include <gtest/gtest.h>

#include "runtime/regions.h"
#include "tests/support/test_machine.h"

namespace {
// Pins down the layout and starting contents of blocks, the bookkeeping of the regions, and what
// happens when space runs out. The expected order is to reserve room first, which may collect, and
// then to allocate, which advances the region's free pointer and ends the program if the room is
// not there. Co-expression and activator blocks depend on the heap instead and report a refusal as
// address 0 with error 305. The helper here checks a run of 8-byte descriptors for null.
bool all_null(Addr first, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i)
    if (!(load_desc(first + 8 * i) == null_desc())) return false;
  return true;
}

class Allocation : public ::testing::Test {
 protected:
  void SetUp() override { bring_up_test_machine(); }
};
}  // namespace

TEST_F(Allocation, RegionsStartEmptyWithTheirSizes) {
  EXPECT_EQ(vm.string_region.size(), 64000u);
  EXPECT_EQ(vm.block_region.size(), 64000u);
  EXPECT_EQ(vm.qualifier_list.size(), 5000u);
  EXPECT_EQ(vm.string_region.used(), 0u);
  EXPECT_EQ(vm.block_region.used(), 0u);
  EXPECT_EQ(vm.static_region.size(), 0u);
  EXPECT_EQ(vm.static_region.used(), 0u);
}

TEST_F(Allocation, EachRoutineInitialisesItsBlock) {
  // One reservation covers the blocks of this test, so no collection moves an earlier one and the
  // raw addresses stay good to the end.
  ASSERT_EQ(reserve_block_space(4000), RC_OK);
  Addr r = new_real(2.5);
  EXPECT_EQ(block_kind(r), TC_REAL);
  // The unary plus gives EXPECT_EQ a copy to bind to; a real takes 12 bytes, so its 8-byte number
  // need not be aligned for a reference.
  EXPECT_EQ(+arena_at<RealBlock>(r)->number, 2.5);

  Addr c = new_cset();
  // A fresh cset has no bits set, yet its count is -1 and not 0, so the field cannot be taken for
  // the number of members as it stands.
  EXPECT_EQ(arena_at<CsetBlock>(c)->count, -1);
  for (uint8_t byte : arena_at<CsetBlock>(c)->bits) EXPECT_EQ(byte, 0);

  Addr f = new_file(7, FS_READ | FS_WRITE, sdata.blank);
  EXPECT_EQ(arena_at<FileBlock>(f)->stream, 7u);
  EXPECT_EQ(arena_at<FileBlock>(f)->status, FS_READ | FS_WRITE);
  EXPECT_TRUE(arena_at<FileBlock>(f)->name == sdata.blank);

  Addr rec = new_record(3, 0x123456);
  EXPECT_EQ(arena_at<RecordBlock>(rec)->size, 40u);
  EXPECT_TRUE(arena_at<RecordBlock>(rec)->constructor == block_desc(TAG_PROC, 0x123456));
  EXPECT_TRUE(all_null(rec + 16, 3));

  Addr l = new_list(5);
  EXPECT_EQ(arena_at<ListBlock>(l)->size, 5u);
  EXPECT_TRUE(all_null(l + 8, 2));

  Addr e = new_list_elem(8, 2, 3);
  auto* le = arena_at<ListElemBlock>(e);
  // 36 bytes come before the slots, the last 16 of them two null descriptors at offset 20, and the
  // eight slots take 64. first and used are only recorded; the slots are null all the same.
  EXPECT_EQ(le->size, 36u + 64);
  EXPECT_EQ(le->slot_count, 8u);
  EXPECT_EQ(le->first, 2u);
  EXPECT_EQ(le->used, 3u);
  EXPECT_TRUE(all_null(e + 20, 2 + 8));

  Addr t = new_table(int_desc(4));
  EXPECT_EQ(arena_at<TableBlock>(t)->size, 0u);
  EXPECT_TRUE(arena_at<TableBlock>(t)->default_value == int_desc(4));
  EXPECT_TRUE(all_null(t + 16, BUCKET_COUNT));

  Addr te = new_table_elem();
  EXPECT_EQ(arena_at<TableElemBlock>(te)->hash, 0);
  EXPECT_TRUE(all_null(te + 8, 3));

  Addr s = new_set();
  EXPECT_EQ(arena_at<SetBlock>(s)->size, 0u);
  EXPECT_TRUE(all_null(s + 8, BUCKET_COUNT));

  Addr se = new_set_elem(int_desc(9), -17);
  EXPECT_EQ(arena_at<SetElemBlock>(se)->hash, -17);
  EXPECT_TRUE(arena_at<SetElemBlock>(se)->next == null_desc());
  EXPECT_TRUE(arena_at<SetElemBlock>(se)->member == int_desc(9));

  Addr sv = new_substr_var(2, 3, var_desc(0x2000000));
  EXPECT_EQ(arena_at<SubstrVarBlock>(sv)->length, 2u);
  EXPECT_EQ(arena_at<SubstrVarBlock>(sv)->position, 3u);
  EXPECT_TRUE(arena_at<SubstrVarBlock>(sv)->base == var_desc(0x2000000));

  Addr tv = new_table_elem_var(block_desc(TAG_TABLE, t), int_desc(1), 77);
  EXPECT_EQ(arena_at<TableElemVarBlock>(tv)->hash, 77);
  EXPECT_TRUE(arena_at<TableElemVarBlock>(tv)->table == block_desc(TAG_TABLE, t));
  EXPECT_TRUE(arena_at<TableElemVarBlock>(tv)->value == null_desc());

  Addr rf = new_refresh(0x4000, 3, 2);
  // The counts 3 and 2 make five descriptors, 40 bytes on top of the fixed 56, so the block ends
  // at rf + 96.
  EXPECT_EQ(arena_at<RefreshBlock>(rf)->size, 56u + 40);
  EXPECT_EQ(arena_at<RefreshBlock>(rf)->entry, 0x4000u);
  EXPECT_EQ(arena_at<RefreshBlock>(rf)->local_count, 2u);

  // Blocks lie end to end in order of allocation.
  EXPECT_EQ(c, r + 12);
  EXPECT_EQ(vm.block_region.free, rf + 96);
}

TEST_F(Allocation, ReservingExactlyTheFreeSpaceNeedsNoCollection) {
  uint32_t left = vm.block_region.available();
  EXPECT_EQ(reserve_block_space(left), RC_OK);
  EXPECT_EQ(reserve_string_space(vm.string_region.available()), RC_OK);
  EXPECT_EQ(vm.collections_total, 0u);
}

TEST_F(Allocation, ShortRegionsCollectOnceAndRecordTheirErrors) {
  // One byte more than the whole region holds, so even an empty region cannot serve it; a
  // collection is still tried once before the error is recorded.
  EXPECT_EQ(reserve_block_space(64001), RC_ERROR);
  EXPECT_EQ(vm.error_number, -307);
  EXPECT_TRUE(vm.error_offender == null_desc());
  EXPECT_EQ(vm.collections_block, 1u);

  EXPECT_EQ(reserve_string_space(64001), RC_ERROR);
  EXPECT_EQ(vm.error_number, -306);
  EXPECT_EQ(vm.collections_string, 1u);
  EXPECT_EQ(vm.collections_total, 2u);
  EXPECT_EQ(vm.block_region.used(), 0u);
  EXPECT_EQ(vm.string_region.used(), 0u);
}

TEST_F(Allocation, StringsAreCopiedEvenFromInsideTheRegion) {
  ASSERT_EQ(reserve_string_space(10), RC_OK);
  Addr a = new_string_from_host("hello", 5);
  // Copies "ello" out of the string just made: it is appended at a + 5 and not shared, which
  // leaves nine characters in a row.
  Addr b = new_string(a + 1, 4);
  EXPECT_EQ(b, a + 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(arena_range(a, 9)), 9), "helloello");
}

TEST_F(Allocation, CoexprBlocksAreNumberedAndListedNewestFirst) {
  vm.settings.coexp_size = 8000;
  Addr a = new_coexpr(), b = new_coexpr();
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_EQ(arena_at<CoexprBlock>(a)->serial, 2u);
  EXPECT_EQ(arena_at<CoexprBlock>(b)->serial, 3u);
  EXPECT_EQ(vm.coexpr_list, b);
  EXPECT_EQ(arena_at<CoexprBlock>(b)->link, a);
  EXPECT_EQ(arena_at<CoexprBlock>(a)->kind, TC_COEXPR);
  Addr act = new_activator_block();
  ASSERT_NE(act, 0u);
  EXPECT_EQ(+arena_at<ActivatorBlock>(act)->entry_count, 0);
  EXPECT_EQ(+arena_at<ActivatorBlock>(act)->previous, 0u);
}

TEST_F(Allocation, CoexprBlocksRecordError305WhenTheHeapRefuses) {
  vm.settings.coexp_size = 8000;
  heap_set_limit(1u << 20);
  int made = 0;
  while (new_coexpr() != 0) ++made;
  EXPECT_GT(made, 40);
  EXPECT_EQ(vm.error_number, -305);
  EXPECT_EQ(vm.collections_total, 1u);  // one collection, then the refusal
  // Uses up what the heap has left, down to 8 bytes, so that the activator block is refused too.
  while (heap_alloc(8) != 0) {
  }
  vm.error_number = 0;
  EXPECT_EQ(new_activator_block(), 0u);
  EXPECT_EQ(vm.error_number, -305);
  heap_set_limit(HEAP_DEFAULT_LIMIT);
}

using AllocationDeath = Allocation;

TEST_F(AllocationDeath, AllocationWithoutReservationIsAnInternalError) {
  // Leaves 8 bytes, too few for the 12 of a real. EXPECT_EXIT runs the statement in a child
  // process, so the machine here survives for the second check.
  vm.block_region.free = vm.block_region.end - 8;
  EXPECT_EXIT(new_real(1.0), ::testing::ExitedWithCode(1),
              "^System error in startup code\nblock allocation botch\n$");
  vm.string_region.free = vm.string_region.end;
  EXPECT_EXIT(new_string_space(1), ::testing::ExitedWithCode(1),
              "^System error in startup code\nstring allocation botch\n$");
}

TEST(RegionsDeath, RegionSizesAbove65535StopStartUp) {
  EXPECT_EXIT(bring_up_test_machine({.str_size = 65536}), ::testing::ExitedWithCode(1),
              "^error in startup code\ninsufficient memory\n$");
  EXPECT_EXIT(bring_up_test_machine({.icode_size = 65536}), ::testing::ExitedWithCode(1),
              "^error in startup code\ninsufficient memory\n$");
}

TEST(Regions, SizeOf65535IsAccepted) {
  // 65535 is the largest 16-bit unsigned value and the last size accepted; one more stops
  // start-up.
  bring_up_test_machine({.str_size = 65535, .heap_size = 65535, .ql_size = 65535, .icode_size = 65535});
  EXPECT_EQ(vm.string_region.size(), 65535u);
}
