// list_words reads registers and [segment, offset] pairs from a list in list
// order across element blocks, and refuses non-integers and lists whose
// chain is out of shape, without ever reading outside it.
#include "functions/dos/dos_arguments.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;

class ListWords : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    convert_errors();
  }
};

TEST_F(ListWords, TakesTheLowSixteenBitsInListOrderAcrossBlocks) {
  const Descriptor l = list(std::vector<std::vector<Descriptor>>{
      {int_desc(1), int_desc(2)}, {}, {int_desc(3), int_desc(70000), int_desc(-1)}});
  uint16_t w[5] = {};
  ASSERT_TRUE(list_words(l.val, 5, w));
  const uint16_t expected[5] = {1, 2, 3, 4464, 65535};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(w[i], expected[i]) << i;
  EXPECT_EQ(vm.error_number, 0);
}

TEST_F(ListWords, AnElementThatIsNotAnIntegerIsError101) {
  const Descriptor bad = string("12");  // a string, even one that converts
  const Descriptor l = list({int_desc(1), bad, real(3.0)});
  uint16_t w[3];
  EXPECT_FALSE(list_words(l.val, 3, w));
  EXPECT_EQ(vm.error_number, 101);
  EXPECT_EQ(vm.error_offender, bad);
}

TEST_F(ListWords, AChainShorterThanTheSizeIsRefused) {
  const Descriptor l = list({int_desc(1), int_desc(2)});
  uint16_t w[3];
  EXPECT_FALSE(list_words(l.val, 3, w));
  EXPECT_EQ(vm.error_number, 101);
  EXPECT_EQ(vm.error_offender, null_desc());
}

TEST_F(ListWords, ABlockWithoutSlotsOrAChainThatLoopsEnds) {
  const Descriptor l = list(std::vector<std::vector<Descriptor>>{{}, {}});
  auto* first = arena_at<ListElemBlock>(arena_at<ListBlock>(l.val)->head.val);
  first->slot_count = 0;
  first->used = 5;
  auto* second = arena_at<ListElemBlock>(first->next.val);
  second->next = arena_at<ListBlock>(l.val)->head;  // back to the first
  uint16_t w[2];
  EXPECT_FALSE(list_words(l.val, 2, w));
  EXPECT_EQ(vm.error_number, 101);
}
}  // namespace
