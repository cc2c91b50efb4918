// Run-time errors, internal errors and start-up errors: the routines every
// part of the interpreter reports through.
#pragma once

#include "runtime/descriptor.h"

// Reports run-time error `number` with the offending value at `offender`
// (number > 0), without one (number < 0), or the error already recorded
// (number 0). Returns only when &error converts the error into failure; the
// caller must then fail at once.
void run_error(int number, const Descriptor* offender);
// As run_error, with &error cleared first, so it never returns.
[[noreturn]] void run_error_fatal(int number, const Descriptor* offender);

// An internal inconsistency: reports it with the current source position and
// ends the program.
[[noreturn]] void system_error(const char* message);

// A failure before the program runs: "error in startup code\n%s\n".
[[noreturn]] void startup_error(const char* message);
