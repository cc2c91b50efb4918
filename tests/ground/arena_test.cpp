// The arena: every 32-bit address stays inside the reservation, and a fault
// on a range not in use ends the program cleanly.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include "runtime/arena.h"
#include "runtime/program_end.h"
#include "tests/support/test_machine.h"

TEST(ArenaDeath, AccessOutsideTheRangesInUseEndsCleanly) {
  bring_up_test_machine();
  for (Addr a : {0x00000000u, 0x00000014u, 0x7fff0000u, 0xfffffffcu}) {
    SCOPED_TRACE(a);
    EXPECT_EXIT(store32(a, 1), ::testing::ExitedWithCode(1), "^System error: invalid memory access at address 0x");
  }
  // A string of the greatest length at the greatest address is still inside.
  EXPECT_EXIT((void)*static_cast<volatile uint8_t*>(arena_range(0xffffffffu, 1)), ::testing::ExitedWithCode(1),
              "at address 0xffffffff\n$");
}

TEST(ArenaDeath, FaultsExitWithStatus3UnderNoltcore) {
  bring_up_test_machine();
  dump_on_error = true;
  EXPECT_EXIT(store32(0x40000000u, 0), ::testing::ExitedWithCode(3), "invalid memory access");
  dump_on_error = false;
}

TEST(ArenaDeath, StorageGivenBackFaultsCleanlyEvenAfterItWasMarkedFree) {
  // Under AddressSanitizer, marks left on revoked storage would turn the
  // fault into a sanitizer report.
  bring_up_test_machine();
  const Addr a = 0x40000000u;
  arena_grant(a, 8192);
  arena_poison(a, 8192);
  arena_revoke(a, 8192);
  EXPECT_EXIT((void)*static_cast<volatile uint8_t*>(arena_range(a + 4100, 1)), ::testing::ExitedWithCode(1),
              "^System error: invalid memory access at address 0x40001004\n$");
}

TEST(ArenaDeath, RangesOf2GiBOrMoreAreRefused) {
  bring_up_test_machine();
  EXPECT_NE(arena_range(0x01000000u, (1ull << 31) - 1), nullptr);
  EXPECT_EXIT(arena_range(0, 1ull << 31), ::testing::ExitedWithCode(1), "storage range too long");
}

namespace {
[[noreturn]] void report_guard() {
  static const char message[] = "guard hit\n";
  end_on_fault(message);
}
}  // namespace

TEST(ArenaDeath, GuardPageFaultsGoToTheInstalledHandler) {
  bring_up_test_machine();
  Addr p = heap_alloc_guarded(4096);
  arena_set_guard_fault_handler(report_guard);
  EXPECT_EXIT(store8(p + 4096, 0), ::testing::ExitedWithCode(1), "^guard hit\n$");
  arena_set_guard_fault_handler(nullptr);
}

TEST(ProgramEnd, AHookInterceptsEveryEnd) {
  static int seen = -1;
  set_end_hook([](int status) {
    seen = status;
    throw status;  // unwinds back into the test; a real harness long-jumps
  });
  try {
    end_program(5);
  } catch (int) {
  }
  EXPECT_EQ(seen, 5);
  try {
    end_fatal();
  } catch (int) {
  }
  EXPECT_EQ(seen, 1);
  set_end_hook(nullptr);
}
