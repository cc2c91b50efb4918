#include "functions/dos/input_mode.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

namespace {
// What input_restore must undo, readable from a signal handler.
struct termios saved_settings;
volatile sig_atomic_t raw_fd = -1;
volatile sig_atomic_t nonblocking_fd = -1;
volatile sig_atomic_t nonblocking_flags = 0;

constexpr int ending_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};

// Restores, then lets the signal take its default course (the handler is
// reset on entry, and the signal is not blocked while it runs).
void restore_and_resignal(int sig) {
  input_restore();
  raise(sig);
}

// Catches the ending signals that still have their default action; handlers
// that someone else installed stay.
void catch_ending_signals() {
  for (int sig : ending_signals) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction sa {};
    sa.sa_handler = restore_and_resignal;
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}
}  // namespace

void input_enter_raw(int fd) {
  if (raw_fd >= 0) return;
  struct termios raw;
  if (tcgetattr(fd, &saved_settings) != 0) return;
  raw = saved_settings;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  raw.c_cc[VSUSP] = _POSIX_VDISABLE;
  catch_ending_signals();
  raw_fd = fd;
  if (tcsetattr(fd, TCSANOW, &raw) != 0) raw_fd = -1;
}

bool input_is_raw() { return raw_fd >= 0; }

void input_begin_nonblocking(int fd, int previous_flags) {
  nonblocking_flags = previous_flags;
  nonblocking_fd = fd;
}

void input_end_nonblocking() { nonblocking_fd = -1; }

void input_restore() {
  if (nonblocking_fd >= 0) {
    fcntl(nonblocking_fd, F_SETFL, static_cast<int>(nonblocking_flags));
    nonblocking_fd = -1;
  }
  if (raw_fd >= 0) {
    tcsetattr(raw_fd, TCSANOW, &saved_settings);
    raw_fd = -1;
  }
}
