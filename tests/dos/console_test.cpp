// The keyboard and screen: keys from a pipe and from a terminal, keys that
// stay waiting, the end of the input, echo, and a terminal put back by every
// end of the program.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "functions/dos/console.h"
#include "functions/dos/emulation.h"
#include "functions/dos/input_mode.h"
#include "runtime/program_end.h"
#include "runtime/static_data.h"
#include "runtime/streams.h"
#include "tests/support/test_machine.h"

namespace {

class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    bring_up_test_machine();
    reset_streams();
    dos_emulation_init();
    saved_stdin = dup(STDIN_FILENO);
    std::clearerr(stdin);
  }
  void TearDown() override {
    input_restore();
    dup2(saved_stdin, STDIN_FILENO);
    close(saved_stdin);
    std::clearerr(stdin);
  }
  // Standard input becomes the read end of a new pipe; returns the write end.
  static int pipe_as_stdin() {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    dup2(ends[0], STDIN_FILENO);
    close(ends[0]);
    std::clearerr(stdin);
    return ends[1];
  }
  int saved_stdin = -1;
};

TEST_F(Console, KeysOfAPipeStayWaitingUntilRead) {
  const int writer = pipe_as_stdin();
  EXPECT_FALSE(console_key_waiting());  // nothing written yet, and not the end
  EXPECT_EQ(fcntl(STDIN_FILENO, F_GETFL) & O_NONBLOCK, 0);
  ASSERT_EQ(write(writer, "xy", 2), 2);
  EXPECT_TRUE(console_key_waiting());
  EXPECT_TRUE(console_key_waiting());
  EXPECT_EQ(console_read_key(false), 'x');
  EXPECT_TRUE(console_key_waiting());  // "y" now waits in the stream's buffer
  EXPECT_EQ(console_read_key(false), 'y');
  EXPECT_FALSE(console_key_waiting());
  close(writer);
  EXPECT_FALSE(console_key_waiting());
  EXPECT_EQ(console_read_key(false), END_OF_FILE_KEY);
  EXPECT_EQ(console_read_key(false), END_OF_FILE_KEY);
  EXPECT_FALSE(input_is_raw());  // a pipe is no terminal
}

TEST_F(Console, EchoGoesToTheScreen) {
  const int writer = pipe_as_stdin();
  ASSERT_EQ(write(writer, "e", 1), 1);
  close(writer);
  testing::internal::CaptureStdout();
  EXPECT_EQ(console_read_key(true), 'e');
  EXPECT_EQ(console_read_key(false), END_OF_FILE_KEY);
  EXPECT_EQ(console_read_key(true), END_OF_FILE_KEY);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "e\x1a");
}

TEST_F(Console, NoKeysOnceInputIsClosedAndNoScreenOnceOutputIs) {
  const int writer = pipe_as_stdin();
  ASSERT_EQ(write(writer, "k", 1), 1);
  close(writer);
  auto* input = arena_at<FileBlock>(sdata.input_file);
  auto* output = arena_at<FileBlock>(sdata.output_file);
  const uint32_t input_status = input->status, output_status = output->status;
  input->status = 0;
  output->status = 0;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(console_key_waiting());
  EXPECT_EQ(console_read_key(true), END_OF_FILE_KEY);
  console_write("dropped", 7);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  input->status = input_status;
  output->status = output_status;
  EXPECT_EQ(console_read_key(false), 'k');  // the key was never taken
}

// A new pseudo-terminal: its controlling side and the terminal itself.
struct Terminal {
  int master = -1, slave = -1;
  Terminal() {
    master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
    slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  }
  ~Terminal() {
    if (slave >= 0) close(slave);
    if (master >= 0) close(master);
  }
  termios settings() const {
    termios t{};
    tcgetattr(slave, &t);
    return t;
  }
};

bool cooked(const termios& t) { return (t.c_lflag & (ICANON | ECHO)) == (ICANON | ECHO); }

TEST_F(Console, ATerminalIsReadRawUntilRestored) {
  Terminal term;
  ASSERT_GE(term.slave, 0);
  const termios before = term.settings();
  ASSERT_TRUE(cooked(before));
  dup2(term.slave, STDIN_FILENO);
  std::clearerr(stdin);

  EXPECT_FALSE(console_key_waiting());  // the first keyboard use makes it raw
  EXPECT_TRUE(input_is_raw());
  const termios raw = term.settings();
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | IEXTEN), 0u);
  EXPECT_NE(raw.c_lflag & ISIG, 0u);
  EXPECT_EQ(raw.c_iflag & ICRNL, 0u);
  EXPECT_EQ(raw.c_cc[VSUSP], _POSIX_VDISABLE);

  ASSERT_EQ(write(term.master, "\r", 1), 1);
  EXPECT_EQ(console_read_key(false), 13);  // Enter, untranslated
  pollfd echo{term.master, POLLIN, 0};
  EXPECT_EQ(poll(&echo, 1, 50), 0);  // and not echoed

  input_restore();
  EXPECT_FALSE(input_is_raw());
  const termios after = term.settings();
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_cc[VSUSP], before.c_cc[VSUSP]);
}

// Runs `body` in a child process whose standard input is the terminal, after
// its first keyboard use; returns the child's wait status.
int end_in_child(const Terminal& term, void (*body)()) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(term.slave, STDIN_FILENO);
    std::clearerr(stdin);
    console_key_waiting();
    if (!input_is_raw()) _exit(98);
    body();
    _exit(99);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return status;
}

TEST_F(Console, EveryEndOfTheProgramPutsTheTerminalBack) {
  struct Case {
    const char* what;
    void (*body)();
    bool by_signal;
    int code;
  };
  const Case cases[] = {
      {"end_program", [] { end_program(7); }, false, 7},
      {"fatal end with NOLTCORE", [] { dump_on_error = true; end_fatal(); }, false, 3},
      {"fault", [] { end_on_fault("fault\n"); }, false, 1},
      {"SIGTERM", [] { raise(SIGTERM); }, true, SIGTERM},
      {"SIGINT from the keyboard", [] { kill(getpid(), SIGINT); }, true, SIGINT},
      {"SIGHUP", [] { raise(SIGHUP); }, true, SIGHUP},
  };
  for (const Case& c : cases) {
    Terminal term;
    ASSERT_GE(term.slave, 0);
    testing::internal::CaptureStderr();
    const int status = end_in_child(term, c.body);
    testing::internal::GetCapturedStderr();
    if (c.by_signal) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.code) << c.what << ": " << status;
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.code) << c.what << ": " << status;
    }
    EXPECT_TRUE(cooked(term.settings())) << c.what;
  }
}
}  // namespace
