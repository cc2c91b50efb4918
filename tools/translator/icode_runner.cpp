/*
 * Runs an interpreter as a child process on icode held in memory. The bytes go to a temporary
 * file, signals are blocked and redirected, and the child is forked, restores the caller's signal
 * state and executes the interpreter. The parent then waits, removes the file, restores its own
 * signal state and turns the child's end into its own. The signal steps depend on their order: the
 * child's pid must be recorded before the forwarded signals are let through.
 */
#include "tools/translator/icode_runner.h"

#include <fcntl.h>
#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The interrupt and quit keys reach the interpreter directly (it is in the
// same process group); this process only waits, so it ignores them. A
// termination or hang-up sent to this process alone is passed on.
constexpr int IGNORED_SIGNALS[] = {SIGINT, SIGQUIT};
constexpr int FORWARDED_SIGNALS[] = {SIGTERM, SIGHUP};

// Read inside a signal handler, hence the type; 0 means there is no child to signal.
volatile sig_atomic_t child_to_signal = 0;

void forward_signal(int sig) {
  if (child_to_signal > 0) kill(static_cast<pid_t>(child_to_signal), sig);
}

// One slot for each of the two ignored and two forwarded signals, filled and read back in that
// order. A longer signal list needs a larger array.
struct SavedSignals {
  struct sigaction actions[4];
  sigset_t mask;
};

void take_signals(SavedSignals& saved) {
  sigset_t block;
  sigemptyset(&block);
  for (int s : IGNORED_SIGNALS) sigaddset(&block, s);
  for (int s : FORWARDED_SIGNALS) sigaddset(&block, s);
  // Blocking comes before the handlers are installed, so a signal that arrives around the fork
  // stays pending until the pid is known instead of being lost.
  sigprocmask(SIG_BLOCK, &block, &saved.mask);
  struct sigaction ignore {}, forward {};
  ignore.sa_handler = SIG_IGN;
  forward.sa_handler = forward_signal;
  sigemptyset(&ignore.sa_mask);
  sigemptyset(&forward.sa_mask);
  int i = 0;
  for (int s : IGNORED_SIGNALS) sigaction(s, &ignore, &saved.actions[i++]);
  for (int s : FORWARDED_SIGNALS) sigaction(s, &forward, &saved.actions[i++]);
}

void restore_signals(const SavedSignals& saved) {
  int i = 0;
  for (int s : IGNORED_SIGNALS) sigaction(s, &saved.actions[i++], nullptr);
  for (int s : FORWARDED_SIGNALS) sigaction(s, &saved.actions[i++], nullptr);
  sigprocmask(SIG_SETMASK, &saved.mask, nullptr);
}

bool write_all(int fd, const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    // A signal that interrupts the write before any byte is written is no failure; a partial write
    // just advances done.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// A new file only this user can read, named so that the interpreter opens
// it as it is (it ends in .nlx).
std::string make_icode_file(const std::vector<uint8_t>& icode) {
  const char* dir = std::getenv("TMPDIR");
  // A relative or unset TMPDIR is passed over in favour of /tmp.
  std::string path = std::string(dir && dir[0] == '/' ? dir : "/tmp") + "/nolt-XXXXXX.nlx";
  // 4 is the length of ".nlx", which mkstemps leaves alone while it replaces the X's in path
  // itself.
  int fd = mkstemps(path.data(), 4);
  if (fd < 0) {
    std::fprintf(stderr, "nolt: cannot create a temporary file in %s: %s\n", dir && dir[0] == '/' ? dir : "/tmp",
                 std::strerror(errno));
    return "";
  }
  bool ok = write_all(fd, icode);
  int saved_errno = errno;
  // close stands first in the condition so that the descriptor is closed even after a failed
  // write.
  ok = close(fd) == 0 && ok;
  if (!ok) {
    std::fprintf(stderr, "nolt: cannot write %s: %s\n", path.c_str(), std::strerror(saved_errno));
    unlink(path.c_str());
    return "";
  }
  return path;
}

bool is_executable(const std::string& path) {
  struct stat st {};
  // The check for a regular file is needed because directories usually have execute permission
  // too.
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string own_directory() {
  char buffer[4096];
  // readlink adds no terminating zero, so the string is built from the returned length. Where
  // /proc is absent the result is empty and the caller moves on to its next choice.
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "";
  std::string path(buffer, static_cast<size_t>(n));
  size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Ending this process with the signal that ended the interpreter tells the
// caller (a shell) what happened; signals that would dump core here are
// reported as a status instead.
bool passes_on_by_signal(int sig) {
  for (int s : {SIGHUP, SIGINT, SIGKILL, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1, SIGUSR2})
    if (s == sig) return true;
  return false;
}

}  // namespace

std::optional<std::string> find_interpreter(const std::string& name) {
  std::string here = own_directory();
  if (!here.empty() && is_executable(here + "/" + name)) return here + "/" + name;
#ifdef NOLT_VM_DIR
  if (is_executable(std::string(NOLT_VM_DIR) + "/" + name)) return std::string(NOLT_VM_DIR) + "/" + name;
#endif
  return std::nullopt;
}

int run_icode(const std::string& interpreter, const std::vector<uint8_t>& icode,
              const std::vector<std::string>& args) {
  std::string path = make_icode_file(icode);
  if (path.empty()) return 1;

  // The pointers borrow from interpreter, path and args, all of which outlive the execv call. The
  // icode file comes first, then the program's own arguments.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(interpreter.c_str()));
  argv.push_back(path.data());
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // Output still buffered at the fork would exist in both processes and could be written twice.
  std::fflush(nullptr);
  SavedSignals saved;
  take_signals(saved);
  const pid_t parent = getpid();
  pid_t child = fork();
  if (child == 0) {
    // Ignored signals and the signal mask survive execv, so without this the interpreter would
    // start deaf to the interrupt key.
    restore_signals(saved);
#ifdef __linux__
    // The program goes when nolt goes, also when nolt is killed outright.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // If the parent ended before prctl took effect, no death signal would come; a changed parent
    // pid reveals that.
    if (getppid() != parent) _exit(1);
#endif
    execv(argv[0], argv.data());
    std::fprintf(stderr, "nolt: cannot run %s: %s\n", argv[0], std::strerror(errno));
    // _exit skips the exit handlers and stream flushing that belong to the parent.
    _exit(127);
  }
  if (child < 0) {
    int e = errno;
    restore_signals(saved);
    unlink(path.c_str());
    std::fprintf(stderr, "nolt: cannot start %s: %s\n", interpreter.c_str(), std::strerror(e));
    return 1;
  }
  child_to_signal = child;
  // The forwarded signals are let through even if the caller had them blocked; one that became
  // pending since take_signals is delivered here.
  sigset_t waiting = saved.mask;
  for (int s : FORWARDED_SIGNALS) sigdelset(&waiting, s);
  sigprocmask(SIG_SETMASK, &waiting, nullptr);

  int status = 0;
  // The handler is installed without SA_RESTART, so a forwarded signal interrupts the wait, which
  // must then go on.
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  child_to_signal = 0;
  unlink(path.c_str());
  restore_signals(saved);

  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (!WIFSIGNALED(status)) return 1;
  int sig = WTERMSIG(status);
  if (passes_on_by_signal(sig)) {
    // With the default action back and the signal unblocked, raise normally ends this process
    // here; the file is already gone.
    signal(sig, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, sig);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(sig);
  }
  // Reached for signals not passed on, such as SIGSEGV: 128 + 11 gives 139.
  return 128 + sig;
}
