// Running an icode file that exists only in memory: nolt writes it to a
// private temporary file, runs the interpreter on it with the program's
// arguments and standard streams, and removes the file afterwards.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The interpreter program `name` (vmrun or vmrun-dos): the one next to the
// running executable, else the one in the build tree this was built in. The
// result is an absolute path; no search path is consulted.
std::optional<std::string> find_interpreter(const std::string& name);

// Runs `interpreter` on `icode` with `args` and returns the exit status to
// pass on (128 + n when it was ended by signal n and that signal cannot be
// passed on by ending this process with it). Failures to set up the run are
// reported on standard error with status 1 (127 when the interpreter cannot
// be executed).
int run_icode(const std::string& interpreter, const std::vector<uint8_t>& icode,
              const std::vector<std::string>& args);
