/*
 * Reads the "#:" lines of a test into a list of directives, and later turns that list into the
 * setup for one build. Parsing checks keys, numbers and the NAME=VALUE form and stops at the first
 * bad line with a message, so setup_for can convert values without checking again. Directives stay
 * in file order, which decides how repeated ones combine.
 */
#include "test_spec.h"

#include <algorithm>
#include <sstream>

#include "tools/icode/text_escapes.h"

namespace {

const char* const KEYS[] = {"stdout", "stdout-bytes", "stderr", "stderr-bytes", "status", "stdin", "stdin-bytes",
                            "arg",    "option",       "env",    "icode-name",   "icode-arg", "builds", "timeout"};
const char* const BUILDS[] = {"vmrun", "vmrun-dos"};

bool known(const char* const* list, size_t n, const std::string& s) {
  return std::find(list, list + n, s) != list + n;
}

std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> out;
  std::istringstream in(s);
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

}  // namespace

std::optional<TestSpec> parse_test_spec(const std::string& text, const std::string& default_icode_name,
                                        std::string& error) {
  TestSpec spec;
  spec.icode_name = default_icode_name;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Counts ordinary lines too, so that messages give the line's place in the file.
    ++number;
    if (line.rfind("#:", 0) != 0) continue;
    std::string rest = line.substr(2);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    TestSpec::Directive d{"", "", "", number};
    // The first colon ends the key, so a value may hold more: "#: stdout: a: b" has the value "a:
    // b".
    size_t colon = rest.find(':');
    if (colon == std::string::npos) {
      error = "line " + std::to_string(number) + ": a directive reads KEY: VALUE";
      return std::nullopt;
    }
    std::vector<std::string> head = words(rest.substr(0, colon));
    // A build name is taken off only when it is known; otherwise two words remain and the next
    // check rejects the line.
    if (head.size() == 2 && known(BUILDS, std::size(BUILDS), head[0])) {
      d.build = head[0];
      head.erase(head.begin());
    }
    if (head.size() != 1 || !known(KEYS, std::size(KEYS), head[0])) {
      error = "line " + std::to_string(number) + ": unknown directive '" + rest.substr(0, colon) + "'";
      return std::nullopt;
    }
    d.key = head[0];
    d.value = rest.substr(colon + 1);
    // Removes a single space, since further leading spaces may belong to the expected output.
    if (!d.value.empty() && d.value[0] == ' ') d.value.erase(0, 1);
    // Values of "-bytes" keys are written with escapes and are stored decoded. On failure,
    // unescape's message gets the line number in front.
    if (d.key.size() > 6 && d.key.compare(d.key.size() - 6, 6, "-bytes") == 0) {
      std::optional<std::string> bytes = icode::unescape(d.value, error);
      if (!bytes) {
        error = "line " + std::to_string(number) + ": " + error;
        return std::nullopt;
      }
      d.value = *bytes;
    }
    if (d.key == "status" || d.key == "timeout") {
      char* end = nullptr;
      long v = std::strtol(d.value.c_str(), &end, 10);
      // strtol stops at the first character that is no digit, so "5s" leaves *end nonzero. An
      // empty value would pass that test and is caught on its own. The upper limit also keeps
      // std::stoi in setup_for within range.
      if (d.value.empty() || *end || v < 0 || v > 100000) {
        error = "line " + std::to_string(number) + ": " + d.key + " needs a number";
        return std::nullopt;
      }
    }
    // setup_for splits at the "=" and relies on there being one.
    if (d.key == "env" && d.value.find('=') == std::string::npos) {
      error = "line " + std::to_string(number) + ": env reads NAME=VALUE";
      return std::nullopt;
    }
    if (d.key == "builds") {
      if (!d.build.empty()) {
        error = "line " + std::to_string(number) + ": builds cannot be restricted to a build";
        return std::nullopt;
      }
      for (const std::string& b : words(d.value)) {
        if (!known(BUILDS, std::size(BUILDS), b)) {
          error = "line " + std::to_string(number) + ": unknown build '" + b + "'";
          return std::nullopt;
        }
        // Several builds lines add up.
        spec.builds.push_back(b);
      }
    }
    if (d.key == "icode-name") spec.icode_name = d.value;
    spec.directives.push_back(d);
  }
  return spec;
}

bool TestSpec::runs_on(const std::string& build) const {
  // A test without a builds line runs on every build.
  return builds.empty() || std::find(builds.begin(), builds.end(), build) != builds.end();
}

// Lines without a build and lines for this build both apply. With "stdout: a" and then "vmrun
// stdout: b", vmrun expects "a\nb\n" and vmrun-dos just "a\n". Texts, arguments, options and
// environment settings accumulate, while the last status, timeout or icode-arg wins. A name that
// no directive can carry, such as "nolt", gets the unrestricted lines only.
RunSetup TestSpec::setup_for(const std::string& build) const {
  RunSetup s;
  s.icode_arg = icode_name;
  for (const Directive& d : directives) {
    if (!d.build.empty() && d.build != build) continue;
    if (d.key == "stdout") s.expected_stdout += d.value + "\n";
    // The byte form adds no newline, so it can describe output that ends in the middle of a line.
    if (d.key == "stdout-bytes") s.expected_stdout += d.value;
    if (d.key == "stderr") s.expected_stderr += d.value + "\n";
    if (d.key == "stderr-bytes") s.expected_stderr += d.value;
    if (d.key == "stdin") s.stdin_bytes += d.value + "\n";
    if (d.key == "stdin-bytes") s.stdin_bytes += d.value;
    if (d.key == "status") s.expected_status = std::stoi(d.value);
    if (d.key == "timeout") s.timeout_seconds = std::stoi(d.value);
    if (d.key == "arg") s.args.push_back(d.value);
    if (d.key == "option") s.options.push_back(d.value);
    if (d.key == "icode-arg") {
      // "(none)" removes the argument altogether, which differs from passing an empty one.
      if (d.value == "(none)")
        s.icode_arg.reset();
      else
        s.icode_arg = d.value;
    }
    if (d.key == "env") {
      // Splits at the first "=", so "A=b=c" sets A to "b=c".
      size_t eq = d.value.find('=');
      s.env.emplace_back(d.value.substr(0, eq), d.value.substr(eq + 1));
    }
  }
  return s;
}
