// Run-time error reports: error conversion through &error, the report, the
// traceback of procedure frames and the forms of the failing operation.
#include <unistd.h>

#include "interp/errors.h"
#include "interp/traceback.h"
#include "runtime/image.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;
using engine_test::FakeIcode;

class ErrorReport : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    icode.lay_out();
  }
  // main([]) called from the start-up code, which called q(3, "a") from
  // line 12; the failing operation is 1 + "x" on line 15.
  void run_program_with_two_calls() {
    // Calls are pushed outermost first, because each new frame links to the current one. The
    // return address of main lies outside the icode, so its traceback line shows no source
    // position.
    const Addr main_args = push_args({procedure("main", 1, 0), list(std::vector<Descriptor>{})});
    push_proc_frame(main_args, 1, startup_code());
    const Addr q_args = push_args({procedure("q", 2, 0), int_desc(3), string("a")});
    push_proc_frame(q_args, 2, icode.code + 20 + 6);
    fail_in_addition();
  }
  void fail_in_addition() {
    vm.ipc = icode.code + 40;
    vm.last_opcode = OP_ADD;
    // Slot 0 is the result slot of the operator; the operands 1 and "x" are in slots 1 and 2.
    vm.trace_args = push_args({null_desc(), int_desc(1), string("x")});
  }
  static Addr startup_code() { return static_alloc(8) + 6; }
  // The traceback's last line: the failing operation.
  static std::string operation_line() {
    const std::string text = captured([](std::FILE* f) { traceback(f); });
    // The text ends in a newline, so the search starts one character before it and finds the
    // newline that precedes the last line. For "T:\n  x\n", 7 characters long, it starts at index
    // 5, finds index 2 and returns "  x\n" with its own newline.
    const size_t start = text.rfind('\n', text.size() - 2);
    return text.substr(start + 1);
  }
  FakeIcode icode;
};

TEST_F(ErrorReport, StartupErrorsAreNeverConvertedAndHaveNoTraceback) {
  // No procedure frame exists yet, so this count must have no effect and still be 5 at the end.
  set_keyword(sdata.kw_error, int_desc(5));
  int status = 0;
  // The sign isn't printed: -301 is reported as 301, without a line for an offending value.
  EXPECT_EQ(stderr_of_end([] { run_error(-301, nullptr); }, &status),
            "Run-time error 301 in startup code\ninterpreter stack overflow\n");
  EXPECT_EQ(status, 1);
  const Descriptor x = string("x");
  EXPECT_EQ(stderr_of_end([&] { run_error(101, &x); }),
            "Run-time error 101 in startup code\ninteger expected\noffending value: \"x\"\n");
  // A number without a message prints an empty message line.
  EXPECT_EQ(stderr_of_end([] { run_error(-316, nullptr); }), "Run-time error 316 in startup code\n\n");
  EXPECT_TRUE(keyword(sdata.kw_error) == int_desc(5));
}

TEST_F(ErrorReport, FullReportWithTraceback) {
  run_program_with_two_calls();
  const Descriptor x = string("x");
  int status = 0;
  // The innermost call comes last, followed by the failing operation in braces. The text is
  // compared in full, so any change to spacing or order shows up here.
  EXPECT_EQ(stderr_of_end([&] { run_error(102, &x); }, &status),
            "Run-time error 102\n"
            "File f.nlx; Line 15\n"
            "numeric expected\n"
            "offending value: \"x\"\n"
            "Traceback:\n"
            "   main([])\n"
            "   q(3,\"a\") from line 12 in f.nlx\n"
            "   {1 + \"x\"} from line 15 in f.nlx\n");
  EXPECT_EQ(status, 1);
}

TEST_F(ErrorReport, ErrorInMainHasTwoTracebackLines) {
  const Addr main_args = push_args({procedure("main", 1, 0), list(std::vector<Descriptor>{int_desc(7)})});
  push_proc_frame(main_args, 1, startup_code());
  fail_in_addition();
  EXPECT_EQ(stderr_of_end([] { run_error(-203, nullptr); }),
            "Run-time error 203\nFile f.nlx; Line 15\ninteger overflow\nTraceback:\n"
            "   main([7])\n   {1 + \"x\"} from line 15 in f.nlx\n");
}

TEST_F(ErrorReport, ErrorConversionCountsDown) {
  // Conversion needs a running procedure as well as a count that isn't zero, so the frames come
  // first.
  run_program_with_two_calls();
  set_keyword(sdata.kw_error, int_desc(2));
  const Descriptor v = int_desc(4);
  // Returns because the count is 2, and uses up one conversion.
  run_error(101, &v);
  EXPECT_TRUE(keyword(sdata.kw_error) == int_desc(1));
  EXPECT_EQ(vm.error_number, 101);
  EXPECT_TRUE(vm.error_offender == v);
  EXPECT_EQ(text_of(vm.error_text), "integer expected");
  run_error(-205, nullptr);
  EXPECT_TRUE(keyword(sdata.kw_error) == int_desc(0));
  // The recorded number keeps its sign, and the offending value of the previous error is replaced
  // by null.
  EXPECT_EQ(vm.error_number, -205);
  EXPECT_TRUE(vm.error_offender == null_desc());
  // The third error ends the program; number 0 reports the recorded error.
  record_error(103, &v);
  const std::string report = stderr_of_end([] { run_error(0, nullptr); });
  EXPECT_EQ(report.substr(0, report.find("Traceback:")),
            "Run-time error 103\nFile f.nlx; Line 15\nstring expected\noffending value: 4\n");
}

TEST_F(ErrorReport, NegativeErrorCountConvertsEveryError) {
  run_program_with_two_calls();
  set_keyword(sdata.kw_error, int_desc(-1));
  // Each conversion subtracts one, so a negative count moves away from zero and never runs out: -1
  // becomes -4 after three errors.
  for (int i = 0; i < 3; ++i) run_error(-205, nullptr);
  EXPECT_TRUE(keyword(sdata.kw_error) == int_desc(-4));
  set_keyword(sdata.kw_error, int_desc(INT32_MIN));
  run_error(-205, nullptr);
  // At the lowest integer the count stays put, because subtracting one more would overflow.
  EXPECT_TRUE(keyword(sdata.kw_error) == int_desc(INT32_MIN));
}

TEST_F(ErrorReport, FatalErrorsIgnoreTheErrorCount) {
  run_program_with_two_calls();
  set_keyword(sdata.kw_error, int_desc(5));
  const std::string report = stderr_of_end([] { run_error_fatal(-301, nullptr); });
  EXPECT_EQ(report.substr(0, report.find('\n')), "Run-time error 301");
  // The fatal form also resets the count to 0, so the 5 set above must be gone.
  EXPECT_TRUE(keyword(sdata.kw_error) == int_desc(0));
}

TEST_F(ErrorReport, CallsWithoutACalleeShowQuestionMarks) {
  // Null in the callee's slot leaves nothing to name, so the line shows neither a procedure nor
  // its argument.
  const Addr main_args = push_args({null_desc(), int_desc(1)});
  push_proc_frame(main_args, 1, icode.code + 6);  // called from line 10
  fail_in_addition();
  const std::string text = captured([](std::FILE* f) { traceback(f); });
  EXPECT_EQ(text, "Traceback:\n   ???? from line 10 in f.nlx\n   {1 + \"x\"} from line 15 in f.nlx\n");
}

TEST_F(ErrorReport, OperationForms) {
  const Descriptor point = procedure("point", 2, DYNAMIC_RECORD);
  const Descriptor p = record(point, {int_desc(1), int_desc(2)});
  const Descriptor n = null_desc();
  // The slots follow each operation's own layout. Most operators keep slot 0 for the result,
  // whereas a call has its callee there, and scanning and the limit counter have a value. Trailing
  // null slots, as in the subscript case, aren't printed. The field number 1 is shown by its name,
  // y, and an opcode without a form falls back to its number.
  struct Case {
    uint32_t opcode;
    std::vector<Descriptor> slots;
    const char* form;
  } cases[] = {
      {OP_CALL, {procedure("q", 2, 0), int_desc(3), string("a")}, "q(3,\"a\")"},
      {OP_CALL, {int_desc(5), int_desc(1), int_desc(2)}, "5(1,2)"},
      {OP_RANGE, {n, int_desc(1), int_desc(5), int_desc(0)}, "{1 to 5 by 0}"},
      {OP_SUBSCRIPT, {n, string("abc"), int_desc(5), n}, "{\"abc\"[5]}"},
      {OP_SECTION, {n, string("abc"), int_desc(1), int_desc(9), n}, "{\"abc\"[1:9]}"},
      {OP_SCAN_BEGIN, {int_desc(5), string("s"), int_desc(1)}, "{5 ? ..}"},
      {OP_ACTIVATE, {n, int_desc(1), int_desc(2)}, "{1 @ 2}"},
      {OP_CREATE, {n}, "{create ..}"},
      {OP_FIELD_REF, {n, p, int_desc(1)}, "{record point(1,2) . y}"},
      {OP_LIMIT_INIT, {int_desc(-1)}, "limit counter: -1"},
      {OP_GEN_ELEMENTS, {n, int_desc(5), n}, "{!5}"},
      {OP_RANDOM_ELEMENT, {n, int_desc(5), n}, "{?5}"},
      {OP_ADD, {n, int_desc(1), string("x")}, "{1 + \"x\"}"},
      {OP_EXCHANGE, {n, int_desc(1), int_desc(2), n}, "{1 :=: 2}"},
      {OP_NEGATE, {n, string("x")}, "{-\"x\"}"},
      {OP_SIZE_OF, {n, int_desc(5)}, "{*5}"},
      {OP_KEYWORD, {int_desc(17)}, "{&keywd 17}"},
      {OP_MAKE_LIST, {n, int_desc(1), string("b")}, "{[1,\"b\"]}"},
      {OP_MAKE_LIST, {n}, "{[]}"},
      {OP_SCAN_END, {n, int_desc(1)}, "{opcode 55}"},
  };
  const Addr main_args = push_args({procedure("main", 0, 0)});
  push_proc_frame(main_args, 0, startup_code());
  vm.ipc = icode.code + 40;
  for (const Case& c : cases) {
    vm.last_opcode = c.opcode;
    vm.trace_args = push_args(c.slots);
    // Slot 0 isn't counted as an argument: the call of q has three slots and two arguments.
    vm.trace_nargs = static_cast<int32_t>(c.slots.size()) - 1;
    EXPECT_EQ(operation_line(), std::string("   ") + c.form + " from line 15 in f.nlx\n") << c.opcode;
  }
  // The last case of the loop is still set, so the expected text is the same opcode line without
  // its position.
  vm.ipc = 0;  // no location without an ipc
  EXPECT_EQ(operation_line(), "   {opcode 55}\n");
}

TEST_F(ErrorReport, NothingIsWrittenAfterErroutWasClosed) {
  run_program_with_two_calls();
  // Status 0 marks the error output file as closed. Both kinds of report must then stay silent,
  // but the exit status is still 1.
  arena_at<FileBlock>(sdata.errout_file)->status = 0;
  int status = 0;
  EXPECT_EQ(stderr_of_end([] { run_error(-301, nullptr); }, &status), "");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(stderr_of_end([] { system_error("x"); }), "");
}

TEST_F(ErrorReport, AbnormalTerminationWhenCoreDumpsAreAsked) {
  // A global switch that the fixture doesn't reset, so it is turned off again at the end. The
  // checks between are EXPECTs, which don't leave the test early and so can't skip that.
  dump_on_error = true;
  int status = 0;
  EXPECT_EQ(stderr_of_end([] { run_error(-301, nullptr); }, &status),
            "Run-time error 301 in startup code\ninterpreter stack overflow\n\nAbnormal program termination\n");
  // The status is 3 instead of the usual 1.
  EXPECT_EQ(status, 3);
  dump_on_error = false;
}

TEST_F(ErrorReport, SystemErrorNamesTheSourcePosition) {
  run_program_with_two_calls();
  // The position comes from vm.ipc, and no traceback follows even though two procedures are
  // active.
  EXPECT_EQ(stderr_of_end([] { system_error("deref: illegal trapped variable"); }),
            "System error at line 15 in f.nlx\nderef: illegal trapped variable\n");
}

using ErrorReportDeathTest = ErrorReport;
TEST_F(ErrorReportDeathTest, AnUnconvertedErrorExitsWithStatusOne) {
  // In this style the child process runs the test again from its start, so it builds its own
  // frames before reaching the statement below.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  run_program_with_two_calls();
  // The hook is removed inside the statement so that the program really exits instead of throwing.
  // The expected text is a pattern that need only occur in the output, so it can stop at the
  // traceback heading.
  EXPECT_EXIT(
      {
        set_end_hook(nullptr);
        run_error(-203, nullptr);
      },
      testing::ExitedWithCode(1), "Run-time error 203\nFile f.nlx; Line 15\ninteger overflow\nTraceback:");
}
}  // namespace
