// Activator stacks: repeat counts, block chaining and popping.
#include <gtest/gtest.h>

#include "operators/activators.h"
#include "runtime/heap.h"
#include "tests/support/test_machine.h"

namespace {
class Activators : public ::testing::Test {
 protected:
  // The machine must be up and the co-expression size set before the blocks are made. The stack
  // under test is that of c_, with a_ and b_ as its activators.
  void SetUp() override {
    bring_up_test_machine();
    vm.settings.coexp_size = 8000;
    c_ = new_coexpr();
    a_ = new_coexpr();
    b_ = new_coexpr();
  }
  Addr c_, a_, b_;

  // Looked up afresh on each call, because pushes and pops can change which block is on top.
  ActivatorBlock* top() { return arena_at<ActivatorBlock>(arena_at<CoexprBlock>(c_)->activators); }
};
}  // namespace

// One entry counts all 150 activations, and it goes away only with the last pop.
TEST_F(Activators, RepeatedActivationsByOneActivatorShareAnEntry) {
  for (int i = 0; i < 150; ++i) ASSERT_EQ(push_activator(c_, a_), RC_OK);
  EXPECT_EQ(+top()->entry_count, 1);
  EXPECT_EQ(+top()->entries[0].repeat, 150u);
  EXPECT_EQ(top_activator(c_), a_);
  for (int i = 0; i < 150; ++i) EXPECT_EQ(pop_activator(c_), a_);
  EXPECT_EQ(+top()->entry_count, 0);
  EXPECT_EQ(top_activator(c_), 0u);
}

TEST_F(Activators, AHundredAndFirstEntryTakesASecondBlock) {
  // Alternating activators prevents merging into repeat counts, so 101 pushes need 101 entries.
  // The last, at i = 100, is b_.
  for (int i = 0; i < 101; ++i) ASSERT_EQ(push_activator(c_, i % 2 ? a_ : b_), RC_OK);
  ActivatorBlock* second = top();
  EXPECT_EQ(+second->entry_count, 1);
  ASSERT_NE(+second->previous, 0u);
  EXPECT_EQ(+arena_at<ActivatorBlock>(second->previous)->entry_count, 100);
  Addr second_addr = arena_at<CoexprBlock>(c_)->activators;
  EXPECT_EQ(pop_activator(c_), b_);
  // The emptied block is freed by the next pop, which moves down a block.
  EXPECT_EQ(pop_activator(c_), a_);
  EXPECT_FALSE(heap_owns(second_addr));
  EXPECT_EQ(+top()->entry_count, 99);
}

TEST_F(Activators, PushFailsWith305WhenTheHeapRefuses) {
  // The limit stops the heap from growing, and the loop then uses up what is still free inside it.
  heap_set_limit(heap_bytes_in_use());
  while (heap_alloc(8) != 0) {
  }
  EXPECT_EQ(push_activator(c_, a_), RC_ERROR);
  EXPECT_EQ(vm.error_number, -305);
  heap_set_limit(HEAP_DEFAULT_LIMIT);
}

TEST(ActivatorsDeath, PoppingAnEmptyStackIsAnInternalError) {
  bring_up_test_machine();
  vm.settings.coexp_size = 8000;
  Addr c = new_coexpr();
  EXPECT_EXIT(pop_activator(c), ::testing::ExitedWithCode(1), "empty activator stack");
}
