/*
 * Runs a test command and describes how its result departs from what was expected. The environment
 * starts as this process's own, loses the interpreter's variables and then takes the runner's and
 * the test's settings. run_process does the run, and each difference adds a piece to one report,
 * so an empty report means success. A command that could not be started is told apart through
 * could_run.
 */
#include "run_support.h"

#include <cstring>

#include "process.h"
#include "tools/icode/text_escapes.h"

extern char** environ;

namespace {
const char* const INTERPRETER_VARIABLES[] = {"NOERRBUF", "TRACE",    "COEXPSIZE", "STRSIZE",       "HEAPSIZE",
                                             "STATSIZE", "STATINCR", "MSTKSIZE",  "QLSIZE",        "NOLTCORE",
                                             "NOLTHEAPLIMIT", "NOLTGCSTRESS"};

// The name must be followed directly by "=", so "STRSIZE=9" matches while "STRSIZEX=9" does not.
bool interpreter_variable(const std::string& entry) {
  for (const char* v : INTERPRETER_VARIABLES) {
    size_t n = std::strlen(v);
    if (entry.compare(0, n, v) == 0 && entry.size() > n && entry[n] == '=') return true;
  }
  return false;
}

// The text line by line, quoted and with escapes, so that differences in
// whitespace and line ends are visible.
std::string show(const std::string& s) {
  if (s.empty()) return "    (nothing)\n";
  std::string out;
  // The text "a\nb" gives two lines, the second marked as lacking its newline; "a\n" gives one
  // line and no empty one after it.
  size_t start = 0;
  while (start < s.size()) {
    size_t nl = s.find('\n', start);
    bool last = nl == std::string::npos;
    std::string line = s.substr(start, last ? std::string::npos : nl - start);
    out += "    " + icode::quote_bytes(line) + (last ? "   (no newline at the end)" : "") + "\n";
    start = last ? s.size() : nl + 1;
  }
  return out;
}
}  // namespace

std::vector<std::string> test_environment(const std::vector<std::pair<std::string, std::string>>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (!interpreter_variable(*e)) env.push_back(*e);
  for (const auto& [name, value] : extra) {
    std::string prefix = name + "=";
    // Dropping an earlier entry first lets a setting replace an inherited one, and lets the last
    // of several settings for a name win. The "=" in the prefix spares longer names that begin
    // alike.
    std::erase_if(env, [&](const std::string& s) { return s.compare(0, prefix.size(), prefix) == 0; });
    env.push_back(prefix + value);
  }
  return env;
}

std::string compare_output(const std::string& what, const std::string& expected, const std::string& actual) {
  if (expected == actual) return "";
  return what + " differs\n  expected:\n" + show(expected) + "  actual:\n" + show(actual);
}

std::string run_and_compare(const std::string& runner, const std::vector<std::string>& command,
                            const RunSetup& setup,
                            const std::vector<std::pair<std::string, std::string>>& runner_env,
                            const std::string& work, bool* could_run) {
  // The runner's settings come first, so the test's own value wins where both set a name.
  std::vector<std::pair<std::string, std::string>> env = runner_env;
  env.insert(env.end(), setup.env.begin(), setup.env.end());
  ProcessResult r = run_process(command, test_environment(env), work, setup.stdin_bytes, setup.timeout_seconds);
  *could_run = r.failure.empty();
  // Without a run there is no output to compare, so only the failure is reported.
  if (!*could_run) return runner + ": " + r.failure + "\n";
  std::string report;
  // A timeout does not end the comparison: the output collected so far and the status of the
  // killed child are reported as well.
  if (r.timed_out) report += "the program ran longer than " + std::to_string(setup.timeout_seconds) + " seconds\n";
  report += compare_output("standard output", setup.expected_stdout, r.out);
  report += compare_output("standard error", setup.expected_stderr, r.err);
  if (r.status != setup.expected_status)
    report += "exit status " + std::to_string(r.status) + ", expected " + std::to_string(setup.expected_status) + "\n";
  return report;
}
