// The general heap: refusal, freeing, determinism and guard placement.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/heap.h"
#include "tests/support/test_machine.h"

namespace {
// Drives the general heap through its allocation and free calls and checks the returned addresses,
// the zeroed contents, the limit and the tags. SetUp prepares the arena before the heap. Several
// tests compare exact addresses, and those depend on the order of the requests made since then.
// Plain and guarded pieces draw on the same space. A test may lower the limit, so TearDown puts
// the default back for the next one.
class Heap : public ::testing::Test {
 protected:
  void SetUp() override {
    arena_init();
    ASSERT_TRUE(heap_init());
  }
  void TearDown() override { heap_set_limit(HEAP_DEFAULT_LIMIT); }
};
}  // namespace

TEST_F(Heap, RefusesEmptyAndOversizedPieces) {
  EXPECT_EQ(heap_alloc(0), 0u);
  EXPECT_EQ(heap_alloc(65536), 0u);
  EXPECT_NE(heap_alloc(65535), 0u);
}

TEST_F(Heap, PiecesAreZeroedAlignedAndDisjoint) {
  Addr a = heap_alloc(10), b = heap_alloc(10);
  EXPECT_EQ(a % 8, 0u);
  EXPECT_GE(b, a + 10);
  for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(load8(a + i), 0);
  // Dirties the piece before it is freed, so the zero read after reuse cannot come from memory
  // that was never written.
  store8(a, 0xAA);
  heap_free(a);
  EXPECT_EQ(heap_alloc(10), a);  // first fit reuses the lowest free space
  EXPECT_EQ(load8(a), 0);
}

TEST_F(Heap, FreedNeighboursCoalesce) {
  Addr a = heap_alloc(1000), b = heap_alloc(1000), c = heap_alloc(1000);
  (void)c;
  heap_free(a);
  heap_free(b);
  // c holds the space after b, so 2000 bytes are found at a only if the two freed 1000-byte pieces
  // have merged.
  EXPECT_EQ(heap_alloc(2000), a);
}

TEST_F(Heap, TheSameRequestsGiveTheSameAddresses) {
  auto run = [] {
    heap_init();
    std::vector<Addr> got;
    for (int i = 0; i < 50; ++i) {
      got.push_back(i % 3 ? heap_alloc(100 + 37 * i) : heap_alloc_guarded(8000));
      // Frees the piece made one step earlier: at i = 3 that is got[2], a plain one, at i = 7 it
      // is got[6], a guarded one.
      if (i % 4 == 3) heap_free(got[got.size() - 2]);
    }
    return got;
  };
  EXPECT_EQ(run(), run());
}

TEST_F(Heap, RefusesPastItsLimitAndRecoversAfterFrees) {
  heap_set_limit(1u << 20);
  std::vector<Addr> pieces;
  for (Addr p; (p = heap_alloc(60000)) != 0;) pieces.push_back(p);
  // 1048576 / 60000 rounds down to 17, so whatever the heap spends beside the pieces must fit in
  // the 28576 bytes left over.
  EXPECT_EQ(pieces.size(), (1u << 20) / 60000);
  heap_free(pieces[3]);
  EXPECT_EQ(heap_alloc(60000), pieces[3]);
  EXPECT_LE(heap_bytes_in_use(), 1u << 20);
}

TEST_F(Heap, GuardedPiecesEndAtANoAccessPage) {
  Addr p = heap_alloc_guarded(8000);
  ASSERT_NE(p, 0u);
  EXPECT_EQ((p + 8000) % arena_map::PAGE, 0u);
  store8(p + 7999, 1);  // the last byte is usable
  EXPECT_EXIT(store8(p + 8000, 1), ::testing::ExitedWithCode(1), "invalid memory access at address");
  heap_free(p);
  // A freed guarded piece keeps its guard for the next request of its size.
  EXPECT_EQ(heap_alloc_guarded(8000), p);
  // The 1 stored at this byte before the free must be gone, so a kept piece is cleared for its
  // next user too.
  EXPECT_EQ(load8(p + 7999), 0);
}

TEST_F(Heap, CachedGuardedPiecesReturnToFreeSpaceWhenSpaceRunsShort) {
  heap_set_limit(1u << 20);
  std::vector<Addr> guarded;
  for (Addr p; (p = heap_alloc_guarded(8000)) != 0;) guarded.push_back(p);
  for (Addr p : guarded) heap_free(p);
  // Only the space the cached pieces hold can satisfy this.
  std::vector<Addr> plain;
  for (Addr p; (p = heap_alloc(60000)) != 0;) plain.push_back(p);
  EXPECT_EQ(plain.size(), (1u << 20) / 60000);
  // A guard page left in place under the end of this piece would fault here.
  store8(plain.back() + 59999, 1);
}

TEST_F(Heap, FreeingWhatWasNotAllocatedIsAnInternalError) {
  Addr p = heap_alloc(16);
  EXPECT_EXIT(heap_free(p + 8), ::testing::ExitedWithCode(1), "heap: free of a piece not allocated");
}

// Tags survive any order of tagging, untagging and freeing among many
// pieces (the tagged set's probe runs are repaired on every removal), and
// no other address reads as tagged.
TEST_F(Heap, TagsFollowTaggingAndFreeingInAnyOrder) {
  std::vector<Addr> pieces;
  for (int i = 0; i < 300; ++i) pieces.push_back(i % 3 ? heap_alloc(24) : heap_alloc_guarded(200));
  std::vector<bool> tagged(pieces.size(), false), live(pieces.size(), true);
  auto check = [&] {
    for (size_t i = 0; i < pieces.size(); ++i) {
      const bool expect = live[i] && tagged[i];
      ASSERT_EQ(heap_tag(pieces[i]), expect ? HEAP_TAG_COEXPR : HEAP_TAG_NONE) << i;
      ASSERT_EQ(heap_tag(pieces[i] + 8), HEAP_TAG_NONE);
    }
  };
  for (size_t i = 0; i < pieces.size(); i += 2) {
    heap_set_tag(pieces[i], HEAP_TAG_COEXPR);
    tagged[i] = true;
  }
  check();
  uint32_t step = 7;
  for (size_t n = 0; n < pieces.size() / 2; ++n) {
    step = (step * 37 + 11) % static_cast<uint32_t>(pieces.size());
    // The steps go 270, 101, 148 and later come back to the same indices; freeing a piece a second
    // time would end the program.
    if (!live[step]) continue;
    if (n % 3 == 0) {
      heap_set_tag(pieces[step], HEAP_TAG_NONE);
      tagged[step] = false;
    } else {
      heap_free(pieces[step]);
      live[step] = false;
    }
  }
  check();
  uint32_t still_tagged = 0;
  for (size_t i = 0; i < pieces.size(); ++i) still_tagged += live[i] && tagged[i];
  EXPECT_EQ(heap_count_tagged(HEAP_TAG_COEXPR), still_tagged);
  heap_reset();
  for (Addr p : pieces) EXPECT_EQ(heap_tag(p), HEAP_TAG_NONE);
}
