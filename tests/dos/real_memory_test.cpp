// The emulated megabyte: its layout after start-up, the two address forms,
// and the bound that Peek and Poke keep to.
#include <gtest/gtest.h>

#include <climits>

#include "functions/dos/emulation.h"
#include "functions/dos/real_memory.h"
#include "tests/support/test_machine.h"

namespace {
using namespace real_memory;

// Reads and writes the emulated megabyte directly to check its start-up contents, and tests the
// address arithmetic separately. The content tests use this fixture, which sets the memory up
// afresh for each of them; the RealAddresses tests only compute, so they need no machine.
class RealMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    bring_up_test_machine();
    dos_emulation_init();
  }
};

TEST_F(RealMemory, StartsWithTheBiosDataAreaAndABlankTextScreen) {
  EXPECT_EQ(load8(KEYBOARD_FLAGS), 0);
  EXPECT_EQ(load16(BIOS_DATA + 0x13), 640);  // KiB of conventional memory
  EXPECT_EQ(load8(BIOS_DATA + 0x49), 3);     // 80 x 25 colour text
  EXPECT_EQ(load16(BIOS_DATA + 0x1A), load16(BIOS_DATA + 0x1C));  // empty keyboard buffer
  // A cell is two bytes, character then attribute, so the last of 2000 cells starts 3998 bytes
  // into the screen.
  const uint32_t last_cell = TEXT_VIDEO + 2 * (TEXT_COLUMNS * TEXT_ROWS - 1);
  for (uint32_t cell : {TEXT_VIDEO, last_cell}) {
    EXPECT_EQ(load8(cell), ' ');
    EXPECT_EQ(load8(cell + 1), 0x07);
  }
  // The blank fill must stop right after the last cell.
  EXPECT_EQ(load8(last_cell + 2), 0);
  EXPECT_EQ(load32(0), 0u);
  EXPECT_EQ(load8(SIZE - 1), 0);
}

TEST_F(RealMemory, StartingAgainForgetsEverythingWritten) {
  store8(0x500, 0xAA);
  store8(KEYBOARD_FLAGS, 0x40);
  store8(SIZE - 1, 1);
  dos_emulation_init();
  EXPECT_EQ(load8(0x500), 0);
  EXPECT_EQ(load8(KEYBOARD_FLAGS), 0);
  EXPECT_EQ(load8(SIZE - 1), 0);
}

// The address is segment * 16 + offset, cut to 20 bits: FFFF:0010 gives 0x100000, which wraps to
// 0, and FFFF:FFFF gives 0x10FFEF, which wraps to 0x0FFEF.
TEST(RealAddresses, SegmentAndOffsetWrapAtTheMegabyte) {
  struct Case {
    uint16_t segment, offset;
    Addr linear;
  };
  const Case cases[] = {
      {0x0040, 0x0017, 0x00417}, {0xB800, 0x0000, 0xB8000}, {0x0000, 0xFFFF, 0x0FFFF},
      {0xFFFF, 0x000F, 0xFFFFF}, {0xFFFF, 0x0010, 0x00000}, {0xFFFF, 0xFFFF, 0x0FFEF},
  };
  for (const Case& c : cases) EXPECT_EQ(linear_address(c.segment, c.offset), c.linear) << c.segment << ":" << c.offset;
}

TEST(RealAddresses, AnIntegerKeepsItsLowTwentyBits) {
  EXPECT_EQ(linear_address(int32_t{1047}), 0x417u);
  EXPECT_EQ(linear_address(int32_t{0x100417}), 0x417u);
  EXPECT_EQ(linear_address(int32_t{-1}), 0xFFFFFu);
  EXPECT_EQ(linear_address(int32_t{INT_MIN}), 0u);
}

TEST(RealAddresses, RangesEndAtTheMegabyte) {
  EXPECT_TRUE(inside_real_memory(0, SIZE));
  EXPECT_FALSE(inside_real_memory(0, SIZE + 1));
  EXPECT_TRUE(inside_real_memory(SIZE - 1, 1));
  EXPECT_FALSE(inside_real_memory(SIZE - 1, 2));
  EXPECT_TRUE(inside_real_memory(SIZE, 0));
  // In 32 bits this start plus this length wraps to SIZE - 2, so a bound check that simply added
  // them would accept the range.
  EXPECT_FALSE(inside_real_memory(SIZE - 1, UINT32_MAX));
}
}  // namespace
