// The list functions and the shape of the element blocks they leave.
#include <vector>

#include "functions/builtins.h"
#include "runtime/lists.h"
#include "tests/structures/structures_fixture.h"

namespace structures_test {
namespace {
using namespace test_values;

// Checks list creation, adding and removing at both ends by the results and by the chain of
// element blocks left behind. A BlockShape is one block's capacity, the slot of its first element
// and its number of elements in use; blocks_of collects them from head to tail, so a test can
// compare the whole layout at once. Lists are kept in stack cells and read again before each use,
// because an allocation may collect.
struct BlockShape {
  uint32_t slot_count, first, used;
  bool operator==(const BlockShape&) const = default;
};
// Lets a failed comparison print the shapes as numbers.
std::ostream& operator<<(std::ostream& os, const BlockShape& b) {
  return os << "{" << b.slot_count << " " << b.first << " " << b.used << "}";
}

// Follows next from the head until a descriptor is not a list element block, so a stale link after
// the tail would show up as an extra shape. An empty list still yields its one block.
std::vector<BlockShape> blocks_of(Descriptor list) {
  std::vector<BlockShape> shapes;
  for (Descriptor d = arena_at<ListBlock>(list.val)->head; d.tag == TAG_LIST_ELEM;
       d = arena_at<ListElemBlock>(d.val)->next) {
    const auto* e = arena_at<ListElemBlock>(d.val);
    shapes.push_back({e->slot_count, e->first, e->used});
  }
  return shapes;
}

class ListFunctionsTest : public StructuresTest {
 protected:
  // A new list(i, x) held in a stack cell.
  Addr new_list_cell(Descriptor i, Descriptor x = null_desc()) { return stack_cell(result_of(fn_list, {i, x})); }
};

TEST_F(ListFunctionsTest, ListMakesOneBlockOfAtLeastEightSlots) {
  struct Case {
    Descriptor i, x;
    BlockShape block;
  };
  // The size is the larger of 8 and i: null counts as 0, and the string " 9 " is converted to 9.
  const Case cases[] = {
      {null_desc(), null_desc(), {8, 0, 0}},   {int_desc(0), null_desc(), {8, 0, 0}},
      {int_desc(3), string("a"), {8, 0, 3}},   {int_desc(20), null_desc(), {20, 0, 20}},
      {string(" 9 "), int_desc(1), {9, 0, 9}},
  };
  for (const Case& c : cases) {
    const Descriptor l = result_of(fn_list, {c.i, c.x});
    EXPECT_EQ(blocks_of(l), std::vector<BlockShape>{c.block});
    EXPECT_EQ(arena_at<ListBlock>(l.val)->size, c.block.used);
    // With first at 0, slot k holds element k + 1. Slots beyond the used ones must be null: for
    // list(3, "a") these are slots 3 to 7.
    for (uint32_t k = 0; k < 8 && k < c.block.slot_count; ++k) {
      const Descriptor element = load_desc(list_slot_address(arena_at<ListBlock>(l.val)->head.val, k));
      EXPECT_EQ(element, k < c.block.used ? c.x : null_desc());
    }
  }
}

TEST_F(ListFunctionsTest, PushFillsTheHeadBlockFromItsLastSlotThenAddsABlock) {
  const Addr l = new_list_cell(null_desc());
  // The first push into an empty block goes to slot 7 and later ones move down, so the eighth
  // lands in slot 0 and the block is full with first at 0.
  for (int i = 1; i <= 8; ++i) result_of(fn_push, {load_desc(l), int_desc(i)});
  EXPECT_EQ(blocks_of(load_desc(l)), (std::vector<BlockShape>{{8, 0, 8}}));
  const Addr block = arena_at<ListBlock>(load_desc(l).val)->head.val;
  EXPECT_EQ(load_desc(list_slot_address(block, 7)), int_desc(1));  // the first one pushed
  EXPECT_EQ(load_desc(list_slot_address(block, 0)), int_desc(8));
  result_of(fn_push, {load_desc(l), int_desc(9)});
  // Half of 8 is only 4, so the new head block gets the minimum of 8 slots, and its single element
  // again takes the last one.
  EXPECT_EQ(blocks_of(load_desc(l)), (std::vector<BlockShape>{{8, 7, 1}, {8, 0, 8}}));
  EXPECT_EQ(arena_at<ListBlock>(load_desc(l).val)->size, 9u);
  EXPECT_EQ(load_desc(list_element_var(load_desc(l).val, 1).val), int_desc(9));
  EXPECT_EQ(load_desc(list_element_var(load_desc(l).val, 9).val), int_desc(1));
}

TEST_F(ListFunctionsTest, AFullListGrowsByHalfItsSize) {
  const Addr l = new_list_cell(int_desc(100));
  result_of(fn_put, {load_desc(l), int_desc(7)});
  EXPECT_EQ(blocks_of(load_desc(l)), (std::vector<BlockShape>{{100, 0, 100}, {50, 0, 1}}));
  EXPECT_EQ(load_desc(list_element_var(load_desc(l).val, 101).val), int_desc(7));
  // With the 7 already there, these 49 fill the block of 50, so the next put finds 150 elements
  // and must add a block.
  for (int i = 0; i < 49; ++i) result_of(fn_put, {load_desc(l), int_desc(i)});
  result_of(fn_put, {load_desc(l), int_desc(8)});
  EXPECT_EQ(blocks_of(load_desc(l)).back(), (BlockShape{75, 0, 1}));  // 150 / 2
}

TEST_F(ListFunctionsTest, GrowthFallsBackToSmallerBlocksWhenTheRegionIsShort) {
  // Room for list(400) and a block of 50 slots, not one of 200.
  bring_up({.heap_size = 24 + 36 + 8 * 400 + 36 + 8 * 50 + 64});
  const Addr l = new_list_cell(int_desc(400));
  // An element block takes 36 bytes plus 8 per slot. The list leaves 36 + 400 + 64 = 500 bytes:
  // 200 slots need 1636 and 100 need 836, but 50 need just 436.
  result_of(fn_put, {load_desc(l), int_desc(1)});
  EXPECT_EQ(blocks_of(load_desc(l)), (std::vector<BlockShape>{{400, 0, 400}, {50, 0, 1}}));
  EXPECT_EQ(vm.error_number, 0);  // the reservation that failed is forgotten
  check_storage();
}

TEST_F(ListFunctionsTest, RemovalsTakeFromEitherEndAndLeaveTheListAsItWasWhenEmpty) {
  const Addr l = new_list_cell(null_desc());
  Descriptor r;
  // A removal from an empty list fails and must leave its block linked and unchanged, ready for
  // the next put or push.
  EXPECT_EQ(call(fn_get, {load_desc(l)}), SIG_FAIL);
  EXPECT_EQ(call(fn_pop, {load_desc(l)}), SIG_FAIL);
  EXPECT_EQ(call(fn_pull, {load_desc(l)}), SIG_FAIL);
  EXPECT_EQ(blocks_of(load_desc(l)), (std::vector<BlockShape>{{8, 0, 0}}));
  result_of(fn_put, {load_desc(l), int_desc(1)});
  EXPECT_EQ(call(fn_pull, {load_desc(l)}, &r), SIG_RESULT);
  EXPECT_EQ(r, int_desc(1));
  // A push into the emptied block followed by a get shows that both work at the head; put and pull
  // work at the tail.
  result_of(fn_push, {load_desc(l), int_desc(2)});
  EXPECT_EQ(call(fn_get, {load_desc(l)}, &r), SIG_RESULT);
  EXPECT_EQ(r, int_desc(2));
  for (int i = 1; i <= 3; ++i) result_of(fn_put, {load_desc(l), int_desc(i)});
  EXPECT_EQ(result_of(fn_pop, {load_desc(l)}), int_desc(1));
  EXPECT_EQ(result_of(fn_pull, {load_desc(l)}), int_desc(3));
  EXPECT_EQ(arena_at<ListBlock>(load_desc(l).val)->size, 1u);
}

TEST_F(ListFunctionsTest, AnEmptyEndBlockIsUnlinkedByTheNextRemovalAtThatEnd) {
  const Addr l = new_list_cell(int_desc(8), int_desc(0));
  result_of(fn_put, {load_desc(l), int_desc(9)});
  result_of(fn_push, {load_desc(l), int_desc(-1)});
  // The list of 8 was full, so the put added a tail block and the push a head block, each holding
  // one element.
  EXPECT_EQ(blocks_of(load_desc(l)), (std::vector<BlockShape>{{8, 7, 1}, {8, 0, 8}, {8, 0, 1}}));
  EXPECT_EQ(result_of(fn_get, {load_desc(l)}), int_desc(-1));
  EXPECT_EQ(blocks_of(load_desc(l)).size(), 3u);  // empty, but still linked
  EXPECT_EQ(result_of(fn_get, {load_desc(l)}), int_desc(0));
  // This get first dropped the empty head, then took slot 0 of the middle block, which moves first
  // to 1 and leaves 7 in use.
  EXPECT_EQ(blocks_of(load_desc(l)), (std::vector<BlockShape>{{8, 1, 7}, {8, 0, 1}}));
  EXPECT_EQ(result_of(fn_pull, {load_desc(l)}), int_desc(9));
  EXPECT_EQ(result_of(fn_pull, {load_desc(l)}), int_desc(0));
  // The first pull emptied the tail block; the second unlinked it and took the middle block's last
  // element, so 7 in use became 6.
  EXPECT_EQ(blocks_of(load_desc(l)), (std::vector<BlockShape>{{8, 1, 6}}));
  // The block that became the tail must have its next link cleared, or the removed block would
  // still be reachable.
  EXPECT_TRUE(is_null(arena_at<ListElemBlock>(arena_at<ListBlock>(load_desc(l).val)->tail.val)->next));
  check_storage();
}

TEST_F(ListFunctionsTest, GrowthSurvivesACollectionInTheReservation) {
  gc_stress_mode = true;
  const Addr l = new_list_cell(null_desc());
  for (int i = 0; i < 30; ++i) {
    const Descriptor s = string("s" + std::to_string(i));  // may collect: before the list is read
    result_of(fn_put, {load_desc(l), s});
    result_of(fn_push, {load_desc(l), int_desc(i)});
  }
  EXPECT_EQ(arena_at<ListBlock>(load_desc(l).val)->size, 60u);
  // Puts fill positions 31 to 60 in order and pushes fill 30 down to 1, so the last round's values
  // are at the two ends.
  EXPECT_EQ(test_values::text_of(load_desc(list_element_var(load_desc(l).val, 60).val)), "s29");
  EXPECT_EQ(load_desc(list_element_var(load_desc(l).val, 1).val), int_desc(29));
  check_storage();
}

}  // namespace
}  // namespace structures_test
