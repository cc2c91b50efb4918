// Runs whole icode files through the interpreter's real start-up inside the
// fuzzing process, one after another.
//
// Each run goes through vmrun_main exactly as the vmrun program does: the
// file is handed over as /proc/self/fd/N of a memory file, so the loader
// opens and reads it on its ordinary paths. Every end of the program (normal
// end, exit, stop, run-time, start-up and internal errors, faults inside the
// arena) reaches the end hook, which jumps back here; the next run resets the
// machine: contexts, streams, the heap, the static data and the machine
// state.
//
// The program itself runs on its own machine stacks (the main context and
// those of co-expressions); the jump back tells AddressSanitizer that the
// harness's stack is current again. Faults outside the arena are not the
// interpreter's clean fault ends: they go on to the sanitizer's handler and
// are reported as crashes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct RunOptions {
  // Instructions the program may execute, and the time it may take, before
  // the run is cut off.
  int64_t step_budget = 100000;
  int64_t time_budget_ms = 500;
  // Hostile icode may read any arena address on purpose: AddressSanitizer
  // then watches only memory outside the arena. Otherwise free heap and
  // region space stays poisoned, and a program that touches it is a bug of
  // the interpreter.
  bool hostile = true;
  // For well-formed programs: an internal error ("System error", faults in
  // the arena included) is a bug of the interpreter, reported as a crash
  // with the program's standard error. (The exceptions: the halt with
  // inactive generators, which a main that suspends reaches, and the end
  // of a co-expression body that returns or fails out of its procedure.)
  bool internal_errors_are_bugs = false;
  // Environment variables for this run (the interpreter's settings); every
  // setting not named here is unset.
  std::vector<std::pair<std::string, std::string>> env;
};

struct RunResult {
  int status = 0;            // the exit status the program ended with
  bool out_of_steps = false;  // the step budget ended it
};

// Sets up the process for harness runs; called by the first run.
void harness_init();

// Loads and runs the icode file `data` (header and image).
RunResult run_icode_file(const uint8_t* data, size_t size, const RunOptions& options);
