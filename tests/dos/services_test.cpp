// The emulated MS-DOS services of Int86: the version, the clock, the screen
// output functions, and registers left alone by everything else.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <string>

#include "functions/dos/dos_services.h"
#include "functions/dos/emulation.h"
#include "functions/dos/real_memory.h"
#include "runtime/streams.h"
#include "tests/support/test_machine.h"

namespace {

// Issues interrupts on hand-filled register sets and compares the registers, and for the output
// functions the captured screen text, with what is expected. The function number goes in the high
// byte of ax, and results come back in the same set. Whole sets are compared byte by byte, so a
// change to any register shows up.
bool same(const RegisterSet& a, const RegisterSet& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class DosServices : public ::testing::Test {
 protected:
  void SetUp() override {
    bring_up_test_machine();
    reset_streams();
    dos_emulation_init();
  }
  // What the interrupt writes to the screen.
  static std::string screen_output(uint8_t number, RegisterSet* r) {
    testing::internal::CaptureStdout();
    issue_interrupt(number, r);
    return testing::internal::GetCapturedStdout();
  }
};

TEST_F(DosServices, VersionIsThreeThirty) {
  RegisterSet r{0x3000, 0x1234, 0x5678, 0x9ABC, 1, 2, 3, 4};
  issue_interrupt(0x21, &r);
  // The major version 3 is in AL and the minor version 30 (0x1E) in AH; BX and CX are cleared and
  // the rest stays.
  EXPECT_TRUE(same(r, RegisterSet{0x1E03, 0, 0, 0x9ABC, 1, 2, 3, 4}));
}

TEST_F(DosServices, OtherInterruptsAndFunctionsLeaveTheRegisters) {
  const RegisterSet before{0x3000, 1, 2, 3, 4, 5, 6, 7};
  for (int number : {0x00, 0x10, 0x16, 0x1A, 0x20, 0x25, 0x26, 0x2F, 0x33, 0xFF}) {
    RegisterSet r = before;
    issue_interrupt(static_cast<uint8_t>(number), &r);
    EXPECT_TRUE(same(r, before)) << number;
  }
  for (uint16_t ah : {0x00, 0x0A, 0x25, 0x2B, 0x2D, 0x35, 0x4C, 0xFF}) {
    RegisterSet r = before;
    // A nonzero AL makes it visible if an unhandled function clears or sets it. 4Ch ends a program
    // under MS-DOS, but here the call returns.
    r.ax = static_cast<uint16_t>(ah << 8 | 0x5A);
    const RegisterSet expected = r;
    issue_interrupt(0x21, &r);
    EXPECT_TRUE(same(r, expected)) << ah;
  }
}

TEST_F(DosServices, DateAndTimeAreTheLocalClock) {
  RegisterSet date{0x2A00, 0, 0, 0, 0, 0, 0, 0}, time{0x2C00, 0, 0, 0, 0, 0, 0, 0};
  const std::time_t before = std::time(nullptr);
  issue_interrupt(0x21, &date);
  issue_interrupt(0x21, &time);
  const std::time_t after = std::time(nullptr);
  // The clock may tick between the calls, so a match with the second before or the second after is
  // enough. tm_year counts from 1900 and tm_mon from 0, hence the additions.
  auto matches = [&](std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    return date.cx == t.tm_year + 1900 && date.dx >> 8 == t.tm_mon + 1 && (date.dx & 0xFF) == t.tm_mday &&
           (date.ax & 0xFF) == t.tm_wday && date.ax >> 8 == 0x2A && time.cx >> 8 == t.tm_hour &&
           (time.cx & 0xFF) == t.tm_min && time.dx >> 8 == t.tm_sec;
  };
  EXPECT_TRUE(matches(before) || matches(after));
  // Hundredths of a second have no counterpart in time(), so only their range is checked.
  EXPECT_LT(time.dx & 0xFF, 100);
}

TEST_F(DosServices, ScreenOutputFunctions) {
  RegisterSet r{0x0200, 0, 0, 'q', 0, 0, 0, 0};
  EXPECT_EQ(screen_output(0x21, &r), "q");
  EXPECT_EQ(r.ax, 0x0200 | 'q');
  r = {0x0600, 0, 0, 'z', 0, 0, 0, 0};  // 06h with DL other than FFh writes it
  EXPECT_EQ(screen_output(0x21, &r), "z");
  EXPECT_EQ(r.ax, 0x0600 | 'z');
}

TEST_F(DosServices, DollarTextWrapsWithinItsSegment) {
  // DS:DX = 1000:FFFE, so the text goes on at 1000:0000.
  store8(0x1FFFE, 'a');
  store8(0x1FFFF, 'b');
  store8(0x10000, 'c');
  store8(0x10001, '$');
  // This would be printed if the offset carried into the next segment instead of wrapping.
  store8(0x20000, 'X');
  RegisterSet r{0x0900, 0, 0, 0xFFFE, 0, 0, 0, 0x1000};
  EXPECT_EQ(screen_output(0x21, &r), "abc");
  EXPECT_EQ(r.ax, 0x0924);
}

TEST_F(DosServices, DollarTextWithoutDollarStopsAfterOneSegment) {
  // Fills 3000:0000 to 3000:FFFF. As the offset wraps, a search for the dollar without a limit
  // would never end.
  for (uint32_t i = 0; i < 65536; ++i) store8(0x30000 + i, 'x');
  RegisterSet r{0x0900, 0, 0, 0, 0, 0, 0, 0x3000};
  EXPECT_EQ(screen_output(0x21, &r), std::string(65536, 'x'));
}
}  // namespace
