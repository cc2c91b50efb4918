// A write to a pipe whose reader has gone: SIGPIPE does not end the
// program. The write that first reaches the pipe (when write flushes) sets
// the stream's error indicator, so the next write is error 214.
#include <unistd.h>

#include "functions/builtins.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;

using BrokenPipe = EngineTest;

TEST_F(BrokenPipe, WritingIsError214) {
  convert_errors();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  std::FILE* out = fdopen(ends[1], "w");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(reserve_block_space(sizeof(FileBlock)), RC_OK);
  const Descriptor f = block_desc(TAG_FILE, new_file(add_stream(out), FS_WRITE, string("pipe")));
  const Addr args = push_args({procedure("write", -1, DYNAMIC_BUILTIN), f, string("into the void")});
  vm.error_number = 0;
  EXPECT_EQ(fn_write(2, args), SIG_RESULT);
  EXPECT_EQ(fn_write(2, args), SIG_FAIL);
  EXPECT_EQ(vm.error_number, -214);
  close_file(f.val);
}
}  // namespace
