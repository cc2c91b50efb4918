// Every end of the program goes through the routines here, so that a test or
// fuzz harness can intercept it with one hook.
#pragma once

// Set from NOLTCORE at start-up: fatal ends take the abnormal-termination path.
extern bool dump_on_error;

// Flushes and closes the C streams and exits with `status` (the normal end,
// `exit`, `stop`, and fatal ends without NOLTCORE).
[[noreturn]] void end_program(int status);

// The end after a report that stops the program: with NOLTCORE, writes
// "\nAbnormal program termination\n" straight to the error handle and exits
// with status 3 without flushing; otherwise end_program(1).
[[noreturn]] void end_fatal();

// For the fault handler: writes `message` (one line, with its newline) with
// write(2) and exits at once, status 1, or 3 with NOLTCORE. Async-signal-safe.
[[noreturn]] void end_on_fault(const char* message);

// A harness hook. When set, it is called with the exit status instead of
// leaving the process (after streams have been flushed where the end flushes).
// It must not return: a harness long-jumps back to its own loop.
using EndHook = void (*)(int status);
void set_end_hook(EndHook hook);

// Host state to put back at every end, fault ends included (the keyboard
// emulation of vmrun-dos restores the terminal here). Runs first, before any
// flushing; it must be async-signal-safe.
using EndCleanup = void (*)();
void set_end_cleanup(EndCleanup cleanup);
