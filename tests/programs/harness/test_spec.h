// A program test's expectations and set-up, read from the directive lines of
// its assembler text: lines that start with "#:" (see docs/icode-text.md).
//
//   #: [BUILD] KEY: VALUE
//
// BUILD (vmrun or vmrun-dos) restricts the line to one build. Expected output
// is the concatenation, in file order, of the lines that apply to the build.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

struct RunSetup {
  std::vector<std::string> options;    // before the icode file name
  std::optional<std::string> icode_arg;  // nullopt: no icode argument at all
  std::vector<std::string> args;       // for the program
  std::vector<std::pair<std::string, std::string>> env;
  std::string stdin_bytes;
  std::string expected_stdout, expected_stderr;
  int expected_status = 0;
  int timeout_seconds = 60;
};

struct TestSpec {
  std::vector<std::string> builds;  // empty: every build
  std::string icode_name;           // file name of the assembled icode
  struct Directive {
    std::string build, key, value;
    int line;
  };
  std::vector<Directive> directives;

  bool runs_on(const std::string& build) const;
  RunSetup setup_for(const std::string& build) const;
};

// Reads the directives of `text`; a malformed one gives nullopt and a message.
std::optional<TestSpec> parse_test_spec(const std::string& text, const std::string& default_icode_name,
                                        std::string& error);
