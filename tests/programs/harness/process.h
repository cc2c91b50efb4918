// Runs a program with given arguments, environment and standard input, and
// collects its standard output, standard error and exit status.
#pragma once

#include <string>
#include <vector>

struct ProcessResult {
  std::string out, err;
  int status = -1;        // exit status, or 128 + signal
  bool timed_out = false;
  std::string failure;    // why the program could not be run, if it could not
};

ProcessResult run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                          const std::string& cwd, const std::string& input, int timeout_seconds);
