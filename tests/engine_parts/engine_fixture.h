// A machine for calling dereferencing, assignment, operators, output
// functions and the error routines directly: regions, the routine table,
// operator blocks, keyword checks, an interpreter stack in a guarded heap
// piece, and an end hook that turns every end of the program into an
// exception, so that a test can look at the exit status and the output.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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
#include "runtime/streams.h"
#include "tests/support/test_interpreter.h"
#include "tests/support/test_machine.h"
#include "tests/support/value_builders.h"

namespace engine_test {

inline constexpr uint32_t STACK_BYTES = 16000;

// A small icode image in static data: 64 bytes of code in one file, f.nlx,
// with line 10 from offset 0, line 12 from 20 and line 15 from 40; two record
// types, point (fields x, y) and pair (field y); field numbers 0 x, 1 y, 2 z.
struct FakeIcode {
  Addr code = 0;
  static constexpr uint32_t CODE_BYTES = 64;

  void lay_out() {
    const char strings[] = "f.nlx\0x\0y\0z";
    const int32_t field_table[] = {0, -1, 1, 0, -1, -1};
    const uint32_t size = CODE_BYTES + 4 + sizeof field_table + 24 + 8 + 18 + sizeof strings;
    code = static_alloc(size);
    IcodeAreas& a = vm.icode;
    a.code = code;
    a.records = code + CODE_BYTES;
    a.field_table = a.records + 4;
    a.field_names = a.field_table + sizeof field_table;
    a.globals = a.global_names = a.statics = a.file_table = a.field_names + 24;
    a.line_table = a.file_table + 8;
    a.strings = a.line_table + 18;
    a.end = a.strings + sizeof strings;
    store32(a.records, 2);
    for (uint32_t i = 0; i < 6; ++i) store_int(a.field_table + 4 * i, field_table[i]);
    for (uint32_t f = 0; f < 3; ++f) store_desc(a.field_names + 8 * f, str_desc(1, a.strings + 6 + 2 * f));
    store32(a.file_table, 0);
    store32(a.file_table + 4, 0);
    const uint32_t lines[][2] = {{0, 10}, {20, 12}, {40, 15}};
    for (uint32_t i = 0; i < 3; ++i) {
      store32(a.line_table + 6 * i, lines[i][0]);
      store16(a.line_table + 6 * i + 4, static_cast<uint16_t>(lines[i][1]));
    }
    std::memcpy(arena_range(a.strings, sizeof strings), strings, sizeof strings);
  }
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The main co-expression, whose block holds the interpreter stack.
    main_block = bring_up_test_interpreter({}, STACK_BYTES);
    ASSERT_NE(main_block, 0u);
    vm.stack_limit = main_block + STACK_BYTES;  // as start-up sets it
    stack_base = main_block + COEXPR_STACK_OFFSET;
    vm.stack_top = stack_base - 4;
  }
  void TearDown() override {
    gc_stress_mode = false;
    set_end_hook(nullptr);
    heap_free(main_block);
  }

  // Pushes descriptors onto the interpreter stack.
  void push(Descriptor d) {
    store_desc(vm.stack_top + 4, d);
    vm.stack_top += 8;
  }
  // Pushes an argument array (slots[0] is slot 0) and returns its address.
  Addr push_args(const std::vector<Descriptor>& slots) {
    const Addr args = vm.stack_top + 4;
    for (const Descriptor& d : slots) push(d);
    return args;
  }
  // Pushes an expression frame that a suspension can copy from and an
  // unframe can leave (depth 0: it belongs to the level outside interp).
  void push_expr_frame() {
    const Addr f = vm.stack_top + 4;
    *arena_at<ExprFrame>(f) = {0, 0, 0, 0};
    vm.expr_frame = f;
    vm.gen_frame = 0;
    vm.stack_top = f + sizeof(ExprFrame) - 4;
  }
  // Pushes a procedure frame above the argument array at `args` (whose last
  // slot must be the stack top) and makes it the current one.
  Addr push_proc_frame(Addr args, int32_t nargs, Addr return_ipc) {
    const Addr f = vm.stack_top + 4;
    *arena_at<ProcFrame>(f) = {nargs, vm.proc_frame, 0, 0, vm.arg_base, return_ipc, vm.interp_depth, 0};
    vm.proc_frame = f;
    vm.arg_base = args;
    vm.stack_top = f + sizeof(ProcFrame) - 4;
    return f;
  }

  static Descriptor slot(Addr args, int i) { return load_desc(arg_slot(args, i)); }

  // Calls a procedure "main" with no arguments, as start-up does: from now
  // on errors are reported as run-time errors, and collections sweep what
  // lies on the stack above its frame.
  void enter_main() {
    const Addr main_args = push_args({test_values::procedure("main", 0, 0)});
    push_proc_frame(main_args, 0, 0);
  }
  // Makes errors convertible (a procedure is running and &error is large),
  // so that a routine that raises one returns and the error can be read.
  void convert_errors() {
    if (vm.proc_frame == 0) enter_main();
    set_keyword(sdata.kw_error, int_desc(1000));
  }
  // A plain variable for a new stack slot holding `value`, which the
  // collector therefore sees.
  Descriptor stack_variable(Descriptor value) {
    push(value);
    return var_desc(vm.stack_top - 4);
  }
  static void set_keyword(Addr kw, Descriptor v) { arena_at<KeywordVarBlock>(kw)->value = v; }
  static Descriptor keyword(Addr kw) { return keyword_value(kw); }

  // Runs `body`, which must end the program, and returns the exit status.
  static int end_status(const std::function<void()>& body) {
    try {
      body();
    } catch (const ProgramEnd& end) {
      return end.status;
    }
    ADD_FAILURE() << "the program did not end";
    return -1;
  }
  // Runs `body`, which must end the program, and returns what it wrote to
  // standard error; *status receives the exit status.
  static std::string stderr_of_end(const std::function<void()>& body, int* status = nullptr) {
    testing::internal::CaptureStderr();
    const int s = end_status(body);
    std::fflush(stderr);
    if (status) *status = s;
    return testing::internal::GetCapturedStderr();
  }

  Addr main_block = 0;
  Addr stack_base = 0;
};

// Generators suspend through the instruction loop. These helpers give the
// loop one instruction to run after each suspension: a probe operator that
// shows the suspended value to a callback and fails (so the generator is
// resumed at once), or an unframe that leaves the expression of an outer
// level (so the generator receives an unwinding signal).
class GeneratorTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    code = static_alloc(8);
    saved_operator = operator_table[PROBE_OPCODE];
    operator_table[PROBE_OPCODE] = probe;
    convert_errors();
    push_expr_frame();
  }
  void TearDown() override {
    operator_table[PROBE_OPCODE] = saved_operator;
    on_suspend() = nullptr;
    EngineTest::TearDown();
  }

  // Each suspended value goes to `each`, and the generator is resumed.
  void resume_after_each(std::function<void(Descriptor)> each) {
    on_suspend() = std::move(each);
    store16(code, PROBE_OPCODE);
    vm.ipc = code;
  }
  // The first suspension is answered with SIG_UNFRAME.
  void unwind_after_suspension() {
    store16(code, OP_UNFRAME);
    vm.ipc = code;
  }

  Addr code = 0;

 private:
  // An operator whose operand is the top of the stack: after a suspension,
  // the copy of the suspended value.
  static constexpr uint32_t PROBE_OPCODE = OP_TEST_NULL;
  static std::function<void(Descriptor)>& on_suspend() {
    static std::function<void(Descriptor)> f;
    return f;
  }
  static int probe(Addr args) {
    if (on_suspend()) on_suspend()(load_desc(arg_slot(args, 1)));
    return SIG_FAIL;
  }
  PlainRoutine saved_operator = nullptr;
};

}  // namespace engine_test
