// write, writes, stop and exit, with the standard streams captured and files
// on temporary streams of the stream table.
#include "functions/builtins.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;

// Exercises the output builtins by calling them as plain functions. The call helper lays the
// arguments out on the stack behind a procedure descriptor, runs the function, and hands back its
// signal and whatever slot 0 holds afterwards. The file helpers wrap host streams in file blocks,
// whose status bits decide whether writing is allowed, and TearDown closes those streams. Calls
// that end the process go through stderr_of_end or end_status, so the test itself carries on.
class Output : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // From here on a runtime error comes back as SIG_FAIL, with vm.error_number and
    // vm.error_offender left for the test to read.
    convert_errors();
    // Kept so that a test can recognise an untouched slot 0: a call without arguments returns this
    // very descriptor.
    function = procedure("write", -1, DYNAMIC_BUILTIN);
  }
  void TearDown() override {
    for (std::FILE* f : opened) std::fclose(f);
    EngineTest::TearDown();
  }
  // An open file on a temporary stream.
  Descriptor temp_file(uint32_t status = FS_WRITE) {
    std::FILE* f = std::tmpfile();
    opened.push_back(f);
    const Descriptor name = string("tmp");
    // new_file needs its room reserved first; allocating without enough free space ends the
    // program.
    EXPECT_EQ(reserve_block_space(sizeof(FileBlock)), RC_OK);
    return block_desc(TAG_FILE, new_file(add_stream(f), status, name));
  }
  // A file whose stream refuses every write.
  Descriptor failing_file() {
    // The stream is open for reading only while the block claims FS_WRITE, so the status check
    // passes and the failure comes from the stream itself: 214, not 213.
    std::FILE* f = std::fopen("/dev/null", "r");
    opened.push_back(f);
    EXPECT_EQ(reserve_block_space(sizeof(FileBlock)), RC_OK);
    return block_desc(TAG_FILE, new_file(add_stream(f), FS_WRITE, string("ro")));
  }
  std::string contents(Descriptor file) {
    std::FILE* f = file_stream(file.val);
    std::fflush(f);
    std::rewind(f);
    std::string text;
    // Reading up to the end of the file lets a later write follow without repositioning, so it
    // appends: "b\n" grows to "b\ny".
    for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
  }
  // Calls a counted output function with the given arguments; slot 0 starts
  // as the function's procedure descriptor, as a call leaves it.
  int call(int (*fn)(int, Addr), const std::vector<Descriptor>& arguments, Descriptor* result = nullptr) {
    std::vector<Descriptor> slots{function};
    slots.insert(slots.end(), arguments.begin(), arguments.end());
    const Addr args = push_args(slots);
    const int signal = fn(static_cast<int>(arguments.size()), args);
    if (result) *result = slot(args, 0);
    return signal;
  }
  // What a call writes to standard output.
  std::string stdout_of(const std::function<void()>& body) {
    testing::internal::CaptureStdout();
    body();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
  }
  static void close_standard(Addr file) { arena_at<FileBlock>(file)->status = 0; }

  Descriptor function;
  std::vector<std::FILE*> opened;
};

TEST_F(Output, WriteEndsTheLineAndProducesTheLastArgument) {
  Descriptor result;
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(call(fn_write, {string("a"), int_desc(12)}, &result), SIG_RESULT); }),
            "a12\n");
  EXPECT_TRUE(result == int_desc(12));
  // A null argument is written as nothing, yet the result is the null itself, not an empty string.
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(call(fn_write, {string("a"), null_desc()}, &result), SIG_RESULT); }),
            "a\n");
  EXPECT_TRUE(result == null_desc());
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(call(fn_write, {}, &result), SIG_RESULT); }), "\n");
  EXPECT_TRUE(result == function);
  EXPECT_EQ(vm.gc_temp_count, 0);
}

TEST_F(Output, WritesWritesNoNewline) {
  Descriptor result;
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(call(fn_writes, {string("a"), real(2.5), cset("b")}, &result), SIG_RESULT); }),
            "a2.5b");
  EXPECT_EQ(result.tag, TAG_CSET);
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(call(fn_writes, {}, &result), SIG_RESULT); }), "");
  EXPECT_TRUE(result == function);
}

TEST_F(Output, FileArgumentsSwitchTheCurrentFile) {
  const Descriptor f = temp_file();
  Descriptor result;
  // Switching files ends the line on the file being left, so "a\n" is complete before "b" goes to
  // f; writes, further down, switches without a newline.
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(call(fn_write, {string("a"), f, string("b")}, &result), SIG_RESULT); }),
            "a\n");
  EXPECT_EQ(contents(f), "b\n");
  EXPECT_EQ(text_of(result), "b");
  const Descriptor g = temp_file();
  EXPECT_EQ(call(fn_writes, {g, string("x"), f, string("y")}, &result), SIG_RESULT);
  EXPECT_EQ(contents(g), "x");
  EXPECT_EQ(contents(f), "b\ny");
  EXPECT_EQ(call(fn_write, {g}, &result), SIG_RESULT);  // ends the line on g
  EXPECT_EQ(contents(g), "x\n");
  EXPECT_TRUE(result == g);
}

TEST_F(Output, ValuesThatAreNotStringsAreError109) {
  const Descriptor l = list(std::vector<Descriptor>{});
  // Arguments are converted and written one at a time, so "a" is already out when the list is
  // refused, and no newline follows it.
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(call(fn_write, {string("a"), l}), SIG_FAIL); }), "a");
  EXPECT_EQ(vm.error_number, 109);
  EXPECT_TRUE(vm.error_offender == l);
  EXPECT_EQ(vm.gc_temp_count, 0);
}

TEST_F(Output, ClosedFilesAreError213) {
  const Descriptor f = temp_file(0);
  EXPECT_EQ(call(fn_write, {f, string("x")}), SIG_FAIL);
  EXPECT_EQ(vm.error_number, 213);
  EXPECT_TRUE(vm.error_offender == f);
  EXPECT_EQ(call(fn_writes, {temp_file(FS_READ)}), SIG_FAIL);
  EXPECT_EQ(vm.error_number, 213);

  close_standard(sdata.output_file);
  // The closed file is the implied &output and not an argument, so there is no offending value to
  // name, and the number is recorded as negative.
  EXPECT_EQ(call(fn_write, {string("x")}), SIG_FAIL);
  EXPECT_EQ(vm.error_number, -213);
  EXPECT_EQ(stdout_of([&] { EXPECT_EQ(call(fn_write, {}), SIG_RESULT); }), "");  // dropped
  testing::internal::CaptureStderr();
  EXPECT_EQ(call(fn_write, {block_desc(TAG_FILE, sdata.errout_file), string("x")}), SIG_RESULT);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "x\n");
}

TEST_F(Output, StreamErrorsAreError214) {
  const Descriptor bad = failing_file();
  EXPECT_EQ(call(fn_write, {bad, string("x")}), SIG_FAIL);
  EXPECT_EQ(vm.error_number, -214);
  vm.error_number = 0;
  EXPECT_EQ(call(fn_writes, {bad, string("x")}), SIG_FAIL);
  EXPECT_EQ(vm.error_number, -214);
  vm.error_number = 0;
  EXPECT_EQ(call(fn_write, {bad}), SIG_FAIL);  // the final newline
  EXPECT_EQ(vm.error_number, -214);
}

TEST_F(Output, StopWritesToErroutAndExitsWithStatusOne) {
  int status = 0;
  EXPECT_EQ(stderr_of_end([&] { call(fn_stop, {string("done")}); }, &status), "done\n");
  EXPECT_EQ(status, 1);
  const Descriptor f = temp_file();
  EXPECT_EQ(stderr_of_end([&] { call(fn_stop, {string("a"), f, string("b")}); }), "a\n");
  EXPECT_EQ(contents(f), "b\n");
  // stop still reaches &errout after &output was closed ...
  close_standard(sdata.output_file);
  EXPECT_EQ(stderr_of_end([&] { call(fn_stop, {string("x")}); }), "x\n");
  // ... but not once &errout itself is closed.
  close_standard(sdata.errout_file);
  // Called directly, without stderr_of_end, because stop now returns a failure instead of ending
  // the process.
  EXPECT_EQ(call(fn_stop, {string("x")}), SIG_FAIL);
  EXPECT_EQ(vm.error_number, -213);
}

TEST_F(Output, ExitEndsWithTheLowHalfOfItsArgument) {
  // 65539 is 65536 + 3, so its low 16 bits give status 3; null gives 0 and the string "7" is
  // converted.
  struct Case {
    Descriptor arg;
    int status;
  } cases[] = {{null_desc(), 0}, {int_desc(3), 3}, {string("7"), 7}, {int_desc(65539), 3}};
  for (const Case& c : cases) {
    const Addr args = push_args({procedure("exit", 1, DYNAMIC_BUILTIN), c.arg});
    EXPECT_EQ(end_status([&] { fn_exit(args); }), c.status);
  }
  const Descriptor x = string("x");
  EXPECT_EQ(fn_exit(push_args({null_desc(), x})), SIG_FAIL);
  EXPECT_EQ(vm.error_number, 101);
  EXPECT_TRUE(vm.error_offender == x);
}
}  // namespace
