// A machine for calling the string and structure routines directly: regions,
// the routine table, an interpreter stack in a guarded heap piece (so that
// the collector runs and sweeps the argument arrays pushed there), and an
// end hook that turns every end of the program into an exception.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "interp/calling.h"
#include "interp/frames.h"
#include "interp/proc_blocks.h"
#include "interp/routines.h"
#include "operators/keyword_checks.h"
#include "runtime/collect.h"
#include "runtime/heap.h"
#include "runtime/program_end.h"
#include "runtime/storage_check.h"
#include "runtime/streams.h"
#include "tests/support/test_interpreter.h"
#include "tests/support/test_machine.h"
#include "tests/support/value_builders.h"

namespace structures_test {


class StructuresTest : public ::testing::Test {
 protected:
  static constexpr uint32_t STACK_BYTES = 16000;

  void SetUp() override { bring_up({}); }
  void TearDown() override {
    gc_stress_mode = false;
    set_end_hook(nullptr);
    heap_free(main_block_);
  }

  // Brings the machine up again with other region sizes.
  void bring_up(TestMachineSizes sizes) {
    if (main_block_ != 0) heap_free(main_block_);
    main_block_ = bring_up_test_interpreter(sizes, STACK_BYTES);
    ASSERT_NE(main_block_, 0u);
    // A procedure frame, so that errors are reported as run-time errors.
    const Addr main_args = push_args({test_values::procedure("main", 0, 0)});
    const Addr f = vm.stack_top + 4;
    *arena_at<ProcFrame>(f) = {0, 0, 0, 0, 0, 0, vm.interp_depth, 0};
    vm.proc_frame = f;
    vm.arg_base = main_args;
    vm.stack_top = f + sizeof(ProcFrame) - 4;
  }

  void push(Descriptor d) {
    store_desc(vm.stack_top + 4, d);
    vm.stack_top += 8;
  }
  // Pushes an argument array (slots[0] is slot 0) and returns its address.
  Addr push_args(std::initializer_list<Descriptor> slots) {
    const Addr args = vm.stack_top + 4;
    for (const Descriptor& d : slots) push(d);
    return args;
  }
  // A stack cell holding `value`, which the collector sees and updates.
  Addr stack_cell(Descriptor value) {
    push(value);
    return vm.stack_top - 4;
  }
  static Descriptor slot(Addr args, int i) { return load_desc(arg_slot(args, i)); }

  // Calls a routine of the plain shape with the given arguments and returns
  // the signal; *result receives slot 0.
  template <class Routine>
  int call(Routine routine, std::initializer_list<Descriptor> arguments, Descriptor* result = nullptr) {
    const Addr saved_top = vm.stack_top;
    const Addr args = vm.stack_top + 4;
    push(null_desc());
    for (const Descriptor& d : arguments) push(d);
    const int signal = routine(args);
    if (result) *result = slot(args, 0);
    vm.stack_top = saved_top;
    return signal;
  }
  // As call, for a routine that must succeed.
  template <class Routine>
  Descriptor result_of(Routine routine, std::initializer_list<Descriptor> arguments) {
    Descriptor r = null_desc();
    EXPECT_EQ(call(routine, arguments, &r), SIG_RESULT);
    return r;
  }

  // Runs `body`, which must end the program (an error that &error does not
  // convert), and returns the exit status.
  template <class Body>
  static int end_status(Body body) {
    testing::internal::CaptureStderr();
    int status = -1;
    try {
      body();
      ADD_FAILURE() << "the program did not end";
    } catch (const ProgramEnd& end) {
      status = end.status;
    }
    last_stderr() = testing::internal::GetCapturedStderr();
    return status;
  }
  static std::string& last_stderr() {
    static std::string text;
    return text;
  }

  static Descriptor empty_list() { return test_values::list(std::vector<Descriptor>{}); }
  // The elements of a list, block by block.
  using Blocks = std::vector<std::vector<Descriptor>>;

 private:
  Addr main_block_ = 0;
};

}  // namespace structures_test
