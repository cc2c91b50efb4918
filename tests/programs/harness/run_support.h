// What both test runners (icode programs and Nolt programs) share: the
// environment a test runs in, the run itself and the display of differing
// output.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "test_spec.h"

// This process's environment without the interpreter's own variables, plus
// the test's `extra` settings.
std::vector<std::string> test_environment(const std::vector<std::pair<std::string, std::string>>& extra);

// "WHAT differs" with both texts shown line by line, quoted with escapes, or
// the empty string when they are equal.
std::string compare_output(const std::string& what, const std::string& expected, const std::string& actual);

// Runs `command` in `work` with the runner's environment settings and the
// test's, and compares its output and status with what `setup` expects.
// Returns the report of every difference, "" when there is none; a command
// that could not be run at all is reported with `runner` named.
std::string run_and_compare(const std::string& runner, const std::vector<std::string>& command,
                            const RunSetup& setup,
                            const std::vector<std::pair<std::string, std::string>>& runner_env,
                            const std::string& work, bool* could_run);
