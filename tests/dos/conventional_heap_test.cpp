// The heap of GetSpace: paragraph pieces first fit in address order, zeroed
// when given out, refusing to free what it did not give out.
#include <gtest/gtest.h>

#include <vector>

#include "functions/dos/conventional_heap.h"
#include "functions/dos/emulation.h"
#include "functions/dos/real_memory.h"
#include "tests/support/test_machine.h"

namespace {
using real_memory::HEAP_BASE;
using real_memory::HEAP_END;

// Allocates and frees pieces of the emulated conventional heap and judges the allocator by the
// addresses it returns. Sizes round up to multiples of 16, and a request for 0 bytes still takes
// 16. Each test starts from an empty heap because SetUp initialises the emulation again, which is
// why the first piece can be expected at HEAP_BASE.
class ConventionalHeap : public ::testing::Test {
 protected:
  void SetUp() override {
    bring_up_test_machine();
    dos_emulation_init();
  }
};

TEST_F(ConventionalHeap, GivesParagraphsFirstFitAndReusesGaps) {
  // The pieces take 16, 32 and 16 bytes, so the next free address is HEAP_BASE + 64.
  const Addr a = conventional_alloc(1), b = conventional_alloc(17), c = conventional_alloc(0);
  EXPECT_EQ(a, HEAP_BASE);
  EXPECT_EQ(b, HEAP_BASE + 16);
  EXPECT_EQ(c, HEAP_BASE + 48);
  ASSERT_TRUE(conventional_free(b));
  EXPECT_EQ(conventional_alloc(33), HEAP_BASE + 64);  // the 32-byte gap is too small
  EXPECT_EQ(conventional_alloc(32), b);
}

TEST_F(ConventionalHeap, ClearsWhatItGivesOut) {
  const Addr a = conventional_alloc(40);
  // Fills all 48 bytes that a request for 40 occupies.
  for (uint32_t i = 0; i < 48; ++i) store8(a + i, 0xEE);
  ASSERT_TRUE(conventional_free(a));
  const Addr again = conventional_alloc(40);
  ASSERT_EQ(again, a);
  for (uint32_t i = 0; i < 40; ++i) EXPECT_EQ(load8(again + i), 0) << i;
}

TEST_F(ConventionalHeap, RefusesAddressesItDidNotGiveOutAndStaysIntact) {
  const Addr a = conventional_alloc(16), b = conventional_alloc(16);
  EXPECT_FALSE(conventional_free(a + 1));
  EXPECT_FALSE(conventional_free(0));
  EXPECT_FALSE(conventional_free(b + 16));
  EXPECT_TRUE(conventional_free(a));
  EXPECT_FALSE(conventional_free(a));  // freed already
  EXPECT_EQ(conventional_alloc(16), a);
  // b is still held, so the search has to step over it.
  EXPECT_EQ(conventional_alloc(16), b + 16);
  EXPECT_TRUE(conventional_free(b));
}

TEST_F(ConventionalHeap, RunsOutBelowTheVideoMemory) {
  std::vector<Addr> pieces;
  // 65535 rounds up to 65536; address 0 means no room and ends the loop.
  for (Addr a; (a = conventional_alloc(65535)) != 0;) pieces.push_back(a);
  ASSERT_EQ(pieces.size(), (HEAP_END - HEAP_BASE) / 65536);
  EXPECT_EQ(pieces.back() + 65536, HEAP_END);
  EXPECT_EQ(conventional_alloc(0), 0u);
  ASSERT_TRUE(conventional_free(pieces[3]));
  EXPECT_EQ(conventional_alloc(1), pieces[3]);
}

TEST_F(ConventionalHeap, StartingAgainEmptiesIt) {
  // Takes 112 bytes, so without the restart the next piece would start at HEAP_BASE + 112.
  conventional_alloc(100);
  dos_emulation_init();
  EXPECT_EQ(conventional_alloc(1), HEAP_BASE);
}
}  // namespace
