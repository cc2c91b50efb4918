#include "fuzz/support/vm_harness.h"

#include <fcntl.h>
#include <pthread.h>
#include <setjmp.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/support/host_sandbox.h"
#include "interp/machine_stack.h"
#include "interp/startup.h"
#include "interp/step_budget.h"
#include "operators/coswitch.h"
#include "runtime/arena.h"
#include "runtime/program_end.h"
#include "runtime/streams.h"

#include "runtime/sanitizer.h"

namespace {
// Every variable the interpreter reads from the environment.
constexpr const char* SETTINGS[] = {"NOERRBUF", "TRACE",  "COEXPSIZE", "STRSIZE",  "HEAPSIZE",     "STATSIZE",
                                    "STATINCR", "MSTKSIZE", "QLSIZE",  "NOLTCORE", "NOLTGCSTRESS", "NOLTHEAPLIMIT"};
// Small enough that programs that pile up co-expressions reach the limit.
constexpr const char* HEAP_LIMIT = "67108864";

bool initialized = false;
int64_t step_budget_override = 0;  // NOLT_FUZZ_STEPS, when set
bool gc_stress = false;  // NOLT_FUZZ_GCSTRESS=1: every run with NOLTGCSTRESS=1
int image_fd = -1;
char image_path[64];
int errout_fd = -1;  // standard error of a run whose internal errors are bugs

sigjmp_buf end_jump;
int end_status = 0;

void* harness_stack_bottom = nullptr;
size_t harness_stack_size = 0;

struct sigaction before_arena[2];  // SIGSEGV, SIGBUS: the sanitizer's (or libFuzzer's) handlers
void (*arena_fault_handler)(int, siginfo_t*, void*) = nullptr;

[[noreturn]] void fail_setup(const char* what) {
  std::perror(what);
  std::abort();
}

// The end hook: back to run_icode_file, whatever stack the program was on.
void on_program_end(int status) {
  end_status = status;
#ifdef NOLT_HAVE_ASAN
  // Tell AddressSanitizer which stack the jump lands on; the stack it leaves
  // is abandoned (no fake stack to keep).
  __sanitizer_start_switch_fiber(nullptr, harness_stack_bottom, harness_stack_size);
#endif
  siglongjmp(end_jump, 1);
}

// The frames that start-up left on this stack when it switched to the main
// context are gone; their redzones must not linger in the shadow, where
// later frames of uninstrumented code (libFuzzer's) would trip over them.
constexpr size_t ABANDONED_FRAMES = 256 * 1024;

void landed_on_harness_stack() {
#ifdef NOLT_HAVE_ASAN
  __sanitizer_finish_switch_fiber(nullptr, nullptr, nullptr);
  auto* here = static_cast<uint8_t*>(__builtin_frame_address(0));
  auto* bottom = static_cast<uint8_t*>(harness_stack_bottom);
  uint8_t* from = here - bottom > static_cast<ptrdiff_t>(ABANDONED_FRAMES) ? here - ABANDONED_FRAMES : bottom;
  __asan_unpoison_memory_region(from, static_cast<size_t>(here - from));
#endif
}

// Faults inside the arena are the interpreter's to report (a clean end);
// anything else goes on to the handler that was there before, which
// reports the crash.
void filter_fault(int sig, siginfo_t* info, void* context) {
  auto* host = static_cast<uint8_t*>(info->si_addr);
  if (arena_base && host >= arena_base && host < arena_base + arena_map::RESERVATION)
    arena_fault_handler(sig, info, context);
  const struct sigaction& previous = before_arena[sig == SIGBUS];
  sigaction(sig, &previous, nullptr);
  if ((previous.sa_flags & SA_SIGINFO) && previous.sa_sigaction) previous.sa_sigaction(sig, info, context);
  // Otherwise the fault happens again under the restored disposition.
}

void install_fault_filter() {
  sigaction(SIGSEGV, nullptr, &before_arena[0]);
  sigaction(SIGBUS, nullptr, &before_arena[1]);
  arena_init();
  struct sigaction arena_action {};
  sigaction(SIGSEGV, nullptr, &arena_action);
  arena_fault_handler = arena_action.sa_sigaction;
  struct sigaction filter = arena_action;
  filter.sa_sigaction = filter_fault;
  sigaction(SIGSEGV, &filter, nullptr);
  sigaction(SIGBUS, &filter, nullptr);
}

void find_harness_stack() {
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) fail_setup("pthread_getattr_np");
  pthread_attr_getstack(&attr, &harness_stack_bottom, &harness_stack_size);
  pthread_attr_destroy(&attr);
}

// Standard input reads nothing; standard output goes nowhere unless
// NOLT_FUZZ_OUTPUT=1 (to look at what a reproduced input prints).
void redirect_standard_streams() {
  int null = open("/dev/null", O_RDWR);
  if (null < 0) fail_setup("/dev/null");
  dup2(null, STDIN_FILENO);
  const char* show = std::getenv("NOLT_FUZZ_OUTPUT");
  if (!(show && std::strcmp(show, "1") == 0)) dup2(null, STDOUT_FILENO);
  close(null);
}

void apply_environment(const RunOptions& options) {
  for (const char* name : SETTINGS) unsetenv(name);
  setenv("NOLTHEAPLIMIT", HEAP_LIMIT, 1);
  if (gc_stress) setenv("NOLTGCSTRESS", "1", 1);
  for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
}

void write_image(const uint8_t* data, size_t size) {
  if (ftruncate(image_fd, 0) != 0) fail_setup("ftruncate");
  size_t done = 0;
  while (done < size) {
    ssize_t n = pwrite(image_fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) fail_setup("pwrite");
    done += static_cast<size_t>(n);
  }
}

// Standard error of the run goes to a memory file, to be looked at after it.
int capture_errout() {
  std::fflush(stderr);
  if (ftruncate(errout_fd, 0) != 0 || lseek(errout_fd, 0, SEEK_SET) != 0) fail_setup("errout file");
  int saved = dup(STDERR_FILENO);
  dup2(errout_fd, STDERR_FILENO);
  return saved;
}

// Puts standard error back; a run whose standard error reports an internal
// error is a crash, with that text in the report.
void check_errout(int saved) {
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::string text;
  char piece[4096];
  for (off_t at = 0;; at += static_cast<off_t>(sizeof piece)) {
    ssize_t n = pread(errout_fd, piece, sizeof piece, at);
    if (n <= 0) break;
    text.append(piece, static_cast<size_t>(n));
    if (text.size() > (1u << 20)) break;
  }
  if (text.find("System error") == std::string::npos) return;
  // The internal errors that well-formed code can meet, as specified: main
  // suspends while built-ins it called are still suspended; a co-expression
  // body returns or fails out of the procedure it was made in.
  for (const char* allowed : {"Interpreter termination with inactive generators!", "INTERP() RETURNED IN COSWITCH"})
    if (text.find(allowed) != std::string::npos) return;
  std::fprintf(stderr, "nolt fuzz harness: internal error in a well-formed program:\n%s\n", text.c_str());
  __builtin_trap();
}

// The descriptors open before a run, so that those the run leaves open
// (the loader's file stays open when loading ends early, for one) can be
// closed after it. Descriptors that others open between runs (the
// sanitizer's symbolizer pipes) are left alone.
constexpr int FD_WINDOW = 64;

struct OpenDescriptors {
  int first = 0;
  bool open[FD_WINDOW] = {};
};

OpenDescriptors open_descriptors() {
  OpenDescriptors d;
  d.first = fcntl(STDIN_FILENO, F_DUPFD, 0);
  close(d.first);
  for (int i = 0; i < FD_WINDOW; ++i) d.open[i] = fcntl(d.first + i, F_GETFD) != -1;
  return d;
}

void close_descriptors_opened_since(const OpenDescriptors& before) {
  for (int i = 0; i < FD_WINDOW; ++i)
    if (!before.open[i] && fcntl(before.first + i, F_GETFD) != -1) close(before.first + i);
}
}  // namespace

void harness_init() {
  if (initialized) return;
  initialized = true;
  const char* stress = std::getenv("NOLT_FUZZ_GCSTRESS");
  gc_stress = stress && std::strcmp(stress, "1") == 0;
  if (const char* steps = std::getenv("NOLT_FUZZ_STEPS")) step_budget_override = std::atoll(steps);
  redirect_standard_streams();
  sandbox_init();
  find_harness_stack();
  install_fault_filter();
  image_fd = memfd_create("icode", 0);
  errout_fd = memfd_create("errout", 0);
  if (image_fd < 0 || errout_fd < 0) fail_setup("memfd_create");
  std::snprintf(image_path, sizeof image_path, "/proc/self/fd/%d", image_fd);
  set_end_hook(on_program_end);
}

RunResult run_icode_file(const uint8_t* data, size_t size, const RunOptions& options) {
  harness_init();
  write_image(data, size);
  apply_environment(options);
  reset_contexts();
  reset_streams();
  std::clearerr(stdin);
  std::clearerr(stdout);
  std::clearerr(stderr);
  machine_stack_limit = 0;  // start-up runs on this stack again
  set_step_budget(step_budget_override > 0 ? step_budget_override : options.step_budget, options.time_budget_ms);
  arena_poisoning = !options.hostile;
  const int saved_errout = options.internal_errors_are_bugs ? capture_errout() : -1;
  const OpenDescriptors descriptors = open_descriptors();

  if (sigsetjmp(end_jump, 0) == 0) {
    char program[] = "vmrun";
    char* argv[] = {program, image_path, nullptr};
    vmrun_main(2, argv);
  }
  landed_on_harness_stack();

  set_step_budget(-1, 0);
  machine_stack_limit = 0;
  sandbox_reset();
  close_descriptors_opened_since(descriptors);
  if (saved_errout >= 0) check_errout(saved_errout);
  return {end_status, end_status == STEP_BUDGET_STATUS};
}
