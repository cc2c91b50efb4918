// soak-run: translates a soak program (a Nolt source file), runs it with a
// number of rounds, and checks that it ended with status 0, printed exactly
// what its directives say and nothing on standard error, and that the
// interpreter's memory stayed flat: its resident size, sampled from
// /proc/PID/status while it runs, may not pass a limit, nor grow from the
// second quarter of the run to the last.
//
//   soak-run --noltc NOLTC --vm VMRUN --work DIR [--rounds N] [--rss-limit-kb K]
//            [--growth-limit-kb G] [--no-memory-checks] [--env NAME=VALUE]... PROGRAM.nlt
//
// Directives in the program (comment lines):
//   #: soak-rounds: N        rounds when --rounds is not given
//   #: soak-env: NAME=VALUE  an interpreter setting (region sizes, ...)
//   #: soak-stdout: TEXT     one line of expected output; {rounds} stands for N
//
// Prints one line of figures: rounds, seconds, samples, resident size at the
// start of the second quarter, at the end and at its peak, and the growth.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {
struct Options {
  std::string noltc, vm, work, program;
  long rounds = -1;
  long rss_limit_kb = 64 * 1024;
  long growth_limit_kb = 1024;
  bool memory_checks = true;
  std::vector<std::string> env;  // more settings, after the program's own
};

struct Directives {
  long rounds = 1000;
  std::vector<std::string> env;
  std::string expected;  // with {rounds} in place
};

struct Sample {
  double seconds;
  long rss_kb;
};

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: soak-run --noltc NOLTC --vm VMRUN --work DIR [--rounds N] [--rss-limit-kb K]\n"
               "                [--growth-limit-kb G] [--no-memory-checks] [--env NAME=VALUE]... PROGRAM.nlt\n");
  std::exit(2);
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage();
      return argv[++i];
    };
    if (a == "--noltc") o.noltc = value();
    else if (a == "--vm") o.vm = value();
    else if (a == "--work") o.work = value();
    else if (a == "--rounds") o.rounds = std::stol(value());
    else if (a == "--rss-limit-kb") o.rss_limit_kb = std::stol(value());
    else if (a == "--growth-limit-kb") o.growth_limit_kb = std::stol(value());
    else if (a == "--no-memory-checks") o.memory_checks = false;
    else if (a == "--env") o.env.push_back(value());
    else if (!a.empty() && a[0] != '-' && o.program.empty()) o.program = a;
    else usage();
  }
  if (o.noltc.empty() || o.vm.empty() || o.work.empty() || o.program.empty()) usage();
  return o;
}

Directives read_directives(const std::string& path) {
  Directives d;
  std::ifstream in(path);
  if (!in) {
    std::fprintf(stderr, "soak-run: cannot read %s\n", path.c_str());
    std::exit(2);
  }
  for (std::string line; std::getline(in, line);) {
    auto value_of = [&](const std::string& key) -> const char* {
      const std::string prefix = "#: " + key + ": ";
      return line.compare(0, prefix.size(), prefix) == 0 ? line.c_str() + prefix.size() : nullptr;
    };
    if (const char* v = value_of("soak-rounds")) d.rounds = std::atol(v);
    if (const char* v = value_of("soak-env")) d.env.emplace_back(v);
    if (const char* v = value_of("soak-stdout")) d.expected += std::string(v) + "\n";
  }
  return d;
}

std::string with_rounds(std::string text, long rounds) {
  const std::string mark = "{rounds}";
  for (size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), std::to_string(rounds));
  return text;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs argv[0] in `dir` with `env` added to a copy of the environment from
// which every interpreter setting has been removed, standard output and error
// to files. Returns the child's pid.
pid_t start(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir,
            const std::string& out, const std::string& err) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (const char* name : {"TRACE", "COEXPSIZE", "STRSIZE", "HEAPSIZE", "STATSIZE", "STATINCR", "MSTKSIZE", "QLSIZE",
                           "NOERRBUF", "NOLTCORE", "NOLTGCSTRESS", "NOLTHEAPLIMIT"})
    unsetenv(name);
  for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
  if (chdir(dir.c_str()) != 0) _exit(126);
  int null = open("/dev/null", O_RDONLY);
  int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  dup2(null, 0);
  dup2(o, 1);
  dup2(e, 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

long resident_kb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
  return -1;
}

// Waits for the child, sampling its resident size every 5 ms.
int wait_sampling(pid_t pid, std::vector<Sample>& samples, long* peak_kb) {
  const auto begin = std::chrono::steady_clock::now();
  int status = 0;
  rusage usage{};
  for (;;) {
    pid_t done = wait4(pid, &status, WNOHANG, &usage);
    if (done == pid) break;
    long rss = resident_kb(pid);
    std::chrono::duration<double> t = std::chrono::steady_clock::now() - begin;
    if (rss > 0) samples.push_back({t.count(), rss});
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  *peak_kb = usage.ru_maxrss;
  return status;
}

long max_rss_between(const std::vector<Sample>& samples, double from, double to) {
  long m = 0;
  for (const Sample& s : samples)
    if (s.seconds >= from && s.seconds <= to) m = std::max(m, s.rss_kb);
  return m;
}

bool failed(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "soak-run: %s%s\n", what, detail.c_str());
  return false;
}
}  // namespace

int main(int argc, char** argv) {
  const Options o = parse_options(argc, argv);
  const Directives d = read_directives(o.program);
  const long rounds = o.rounds >= 0 ? o.rounds : d.rounds;
  std::filesystem::create_directories(o.work);
  const std::string icode = o.work + "/program.nlx";

  int status = 0;
  pid_t translator = start({o.noltc, "-o", icode, std::filesystem::absolute(o.program).string()}, {}, o.work,
                           o.work + "/noltc.out", o.work + "/noltc.err");
  waitpid(translator, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fputs(read_file(o.work + "/noltc.err").c_str(), stderr);
    return failed("translation failed"), 1;
  }

  std::vector<Sample> samples;
  long peak_kb = 0;
  std::vector<std::string> env = d.env;
  env.insert(env.end(), o.env.begin(), o.env.end());
  pid_t vm = start({o.vm, icode, std::to_string(rounds)}, env, o.work, o.work + "/stdout", o.work + "/stderr");
  status = wait_sampling(vm, samples, &peak_kb);
  const double seconds = samples.empty() ? 0.0 : samples.back().seconds;

  bool ok = true;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    ok = failed("the program did not end with status 0: ", WIFEXITED(status)
                                                            ? "status " + std::to_string(WEXITSTATUS(status))
                                                            : "signal " + std::to_string(WTERMSIG(status)));
  const std::string out = read_file(o.work + "/stdout"), err = read_file(o.work + "/stderr");
  const std::string expected = with_rounds(d.expected, rounds);
  if (out != expected) ok = failed("unexpected output:\n", out + "expected:\n" + expected);
  if (!err.empty()) ok = failed("output on standard error:\n", err);

  // Memory: the peak must stay below the limit, and the second half of the
  // run may not need more than its second quarter did (the first quarter is
  // warm-up: regions, stack pools and buffers reach their working size).
  const long early = max_rss_between(samples, seconds * 0.25, seconds * 0.5);
  const long late = max_rss_between(samples, seconds * 0.5, seconds);
  const long growth = late - early;
  std::printf("rounds %ld  seconds %.2f  samples %zu  rss early %ld KB  late %ld KB  peak %ld KB  growth %ld KB\n",
              rounds, seconds, samples.size(), early, late, peak_kb, growth);
  if (o.memory_checks) {
    if (peak_kb > o.rss_limit_kb)
      ok = failed("peak resident size over the limit: ", std::to_string(peak_kb) + " KB > " +
                                                             std::to_string(o.rss_limit_kb) + " KB");
    if (samples.size() >= 20 && growth > o.growth_limit_kb)
      ok = failed("resident size grew in the second half of the run: ",
                  std::to_string(growth) + " KB > " + std::to_string(o.growth_limit_kb) + " KB");
  }
  return ok ? 0 : 1;
}
