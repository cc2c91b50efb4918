// Runs one program test: assembles its text with nlxasm, runs the
// interpreter on the result and compares standard output, standard error and
// the exit status with the expectations written in the file.
//
//   program-test --nlxasm PATH --vm PATH --build NAME --work DIR
//                [--env NAME=VALUE]... TEST-FILE
//
// The interpreter runs in DIR (made afresh), with the interpreter's own
// environment variables removed from the environment unless the test or an
// --env option sets them. Exit status 0 when everything matches.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "process.h"
#include "run_support.h"
#include "test_spec.h"
#include "tools/icode/file_io.h"
#include "tools/icode/text_escapes.h"

namespace {

int usage() {
  std::fputs("usage: program-test --nlxasm PATH --vm PATH --build NAME --work DIR [--env NAME=VALUE]... TEST\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string nlxasm, vm, build, work, test;
  std::vector<std::pair<std::string, std::string>> harness_env;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (i + 1 < argc && a == "--nlxasm") nlxasm = argv[++i];
    else if (i + 1 < argc && a == "--vm") vm = argv[++i];
    else if (i + 1 < argc && a == "--build") build = argv[++i];
    else if (i + 1 < argc && a == "--work") work = argv[++i];
    else if (i + 1 < argc && a == "--env") {
      std::string e = argv[++i];
      size_t eq = e.find('=');
      if (eq == std::string::npos) return usage();
      harness_env.emplace_back(e.substr(0, eq), e.substr(eq + 1));
    } else if (test.empty() && a[0] != '-') test = a;
    else return usage();
  }
  if (nlxasm.empty() || vm.empty() || build.empty() || work.empty() || test.empty()) return usage();

  std::optional<std::string> text = icode::read_file(test);
  if (!text) {
    std::fprintf(stderr, "program-test: cannot read %s\n", test.c_str());
    return 1;
  }
  std::string error;
  std::optional<TestSpec> spec =
      parse_test_spec(*text, std::filesystem::path(test).stem().string() + ".nlx", error);
  if (!spec) {
    std::fprintf(stderr, "%s: %s\n", test.c_str(), error.c_str());
    return 1;
  }
  RunSetup setup = spec->setup_for(build);

  std::error_code ec;
  std::filesystem::remove_all(work, ec);
  std::filesystem::create_directories(work, ec);
  if (ec) {
    std::fprintf(stderr, "program-test: cannot make %s: %s\n", work.c_str(), ec.message().c_str());
    return 1;
  }
  const std::string icode_path = (std::filesystem::path(work) / spec->icode_name).string();
  ProcessResult assembled =
      run_process({nlxasm, "-o", icode_path, std::filesystem::absolute(test).string()}, test_environment({}), work, "", 60);
  if (!assembled.failure.empty() || assembled.status != 0) {
    std::fprintf(stderr, "assembling %s failed:\n%s%s", test.c_str(), assembled.err.c_str(), assembled.failure.c_str());
    return 1;
  }

  std::vector<std::string> command{vm};
  command.insert(command.end(), setup.options.begin(), setup.options.end());
  if (setup.icode_arg) command.push_back(*setup.icode_arg);
  command.insert(command.end(), setup.args.begin(), setup.args.end());
  bool could_run = false;
  const std::string report = run_and_compare("program-test", command, setup, harness_env, work, &could_run);
  if (!could_run) {
    std::fputs(report.c_str(), stderr);
    return 1;
  }
  if (report.empty()) return 0;
  std::fprintf(stderr, "%s (%s): %s", test.c_str(), build.c_str(), report.c_str());
  return 1;
}
