/*
 * Funnels every end of the program into leave, which runs the cleanup, then hands over to the hook
 * if one is set, and otherwise exits the process. The callers differ in status and in whether the
 * C streams are flushed.
 */
#include "runtime/program_end.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool dump_on_error = false;

namespace {
EndHook end_hook = nullptr;
EndCleanup end_cleanup = nullptr;

[[noreturn]] void leave(int status, bool flush) {
  if (end_cleanup) end_cleanup();
  if (end_hook) {
    if (flush) std::fflush(nullptr);
    end_hook(status);
    std::abort();  // a hook that returns is a harness bug
  }
  // exit also runs the atexit handlers and static destructors; _exit skips them along with the
  // flush.
  if (flush) std::exit(status);
  _exit(status);
}

void write_all(const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    // write may take only part of the text, so the loop goes on from where it stopped.
    ssize_t n = write(STDERR_FILENO, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}
}  // namespace

void set_end_hook(EndHook hook) { end_hook = hook; }
void set_end_cleanup(EndCleanup cleanup) { end_cleanup = cleanup; }

void end_program(int status) { leave(status, true); }

void end_fatal() {
  if (dump_on_error) {
    write_all("\nAbnormal program termination\n");
    leave(3, false);
  }
  leave(1, true);
}

void end_on_fault(const char* message) {
  write_all(message);
  leave(dump_on_error ? 3 : 1, false);
}
