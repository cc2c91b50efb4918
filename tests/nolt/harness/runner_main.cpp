// Runs one Nolt program test through nolt, with the expectations written in
// the program's "#:" comment lines (the program-test directives of
// docs/icode-text.md; lines for one build, such as "vmrun stdout:", and the
// icode and interpreter-option keys do not apply: nolt chooses the
// interpreter and takes no options).
//
//   nolt-program-test --nolt PATH --work DIR [--env NAME=VALUE]... TEST.nlt
//       The test's directory is copied into DIR (made afresh), so that the
//       files it links or reads sit next to it, and `nolt NAME.nlt ARGS`
//       runs there with the interpreter's environment variables removed
//       unless the test or an --env option sets them.
//
//   nolt-program-test --reassemble NOLTC NLXASM --work DIR TEST.nlt
//       Checks that `noltc -s` writes text that nlxasm assembles into the
//       bytes `noltc` writes (or that both refuse the program alike).
//
// Exit status 0 when everything matches.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/programs/harness/process.h"
#include "tests/programs/harness/run_support.h"
#include "tests/programs/harness/test_spec.h"
#include "tools/icode/file_io.h"
#include "tools/icode/text_escapes.h"

namespace fs = std::filesystem;

namespace {

bool fresh_copy(const fs::path& test, const fs::path& work) {
  std::error_code ec;
  fs::remove_all(work, ec);
  fs::create_directories(work, ec);
  if (!ec) fs::copy(test.parent_path(), work, fs::copy_options::recursive, ec);
  if (ec) std::fprintf(stderr, "nolt-program-test: cannot prepare %s: %s\n", work.c_str(), ec.message().c_str());
  return !ec;
}

int run_test(const std::string& nolt, const fs::path& test, const fs::path& work,
             const std::vector<std::pair<std::string, std::string>>& harness_env) {
  std::optional<std::string> text = icode::read_file(test.string());
  std::string error;
  std::optional<TestSpec> spec = text ? parse_test_spec(*text, "", error) : std::nullopt;
  if (!spec) {
    std::fprintf(stderr, "%s: %s\n", test.c_str(), text ? error.c_str() : "cannot read the test");
    return 1;
  }
  RunSetup setup = spec->setup_for("nolt");
  if (!fresh_copy(test, work)) return 1;

  std::vector<std::string> command{nolt, test.filename().string()};
  command.insert(command.end(), setup.args.begin(), setup.args.end());
  bool could_run = false;
  const std::string report = run_and_compare("nolt-program-test", command, setup, harness_env, work.string(), &could_run);
  if (!could_run) {
    std::fputs(report.c_str(), stderr);
    return 1;
  }
  if (report.empty()) return 0;
  std::fprintf(stderr, "%s: %s", test.c_str(), report.c_str());
  return 1;
}

int check_reassembly(const std::string& noltc, const std::string& nlxasm, const fs::path& test, const fs::path& work) {
  if (!fresh_copy(test, work)) return 1;
  const std::string name = test.filename().string();
  auto run = [&](std::vector<std::string> argv) {
    return run_process(argv, test_environment({}), work.string(), "", 60);
  };
  ProcessResult binary = run({noltc, "-o", "direct.nlx", name});
  ProcessResult text = run({noltc, "-s", "-o", "text.nlxs", name});
  if (binary.status != 0 || text.status != 0) {
    if (binary.status == text.status && binary.err == text.err) return 0;
    std::fprintf(stderr, "%s: noltc and noltc -s disagree:\n%s%s", test.c_str(), binary.err.c_str(), text.err.c_str());
    return 1;
  }
  ProcessResult assembled = run({nlxasm, "-o", "assembled.nlx", "text.nlxs"});
  if (assembled.status != 0) {
    std::fprintf(stderr, "%s: nlxasm rejects the text of noltc -s:\n%s", test.c_str(), assembled.err.c_str());
    return 1;
  }
  std::optional<std::string> direct = icode::read_file((work / "direct.nlx").string());
  std::optional<std::string> again = icode::read_file((work / "assembled.nlx").string());
  if (direct && again && *direct == *again) return 0;
  std::fprintf(stderr, "%s: the text of noltc -s assembles into other bytes than noltc writes (see %s)\n",
               test.c_str(), work.c_str());
  return 1;
}

int usage() {
  std::fputs("usage: nolt-program-test --nolt PATH --work DIR [--env NAME=VALUE]... TEST\n"
             "       nolt-program-test --reassemble NOLTC NLXASM --work DIR TEST\n",
             stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string nolt, noltc, nlxasm, work, test;
  std::vector<std::pair<std::string, std::string>> env;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--nolt" && i + 1 < argc) {
      nolt = argv[++i];
    } else if (a == "--reassemble" && i + 2 < argc) {
      noltc = argv[++i];
      nlxasm = argv[++i];
    } else if (a == "--work" && i + 1 < argc) {
      work = argv[++i];
    } else if (a == "--env" && i + 1 < argc) {
      std::string e = argv[++i];
      size_t eq = e.find('=');
      if (eq == std::string::npos) return usage();
      env.emplace_back(e.substr(0, eq), e.substr(eq + 1));
    } else if (test.empty() && !a.empty() && a[0] != '-') {
      test = a;
    } else {
      return usage();
    }
  }
  if (work.empty() || test.empty() || nolt.empty() == noltc.empty()) return usage();
  const fs::path test_path = fs::absolute(test);
  if (!noltc.empty()) return check_reassembly(noltc, nlxasm, test_path, work);
  return run_test(nolt, test_path, work, env);
}
