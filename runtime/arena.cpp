#include "runtime/arena.h"

#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "runtime/program_end.h"

#include "runtime/sanitizer.h"

uint8_t* arena_base = nullptr;

namespace {
using namespace arena_map;

constexpr uint64_t PAGE_COUNT = RESERVATION / PAGE;
// One bit per page of the reservation: is it an interpreter-stack guard?
uint64_t guard_bits[PAGE_COUNT / 64];
GuardFaultHandler guard_fault_handler = nullptr;
// The handler reports the overflow; a guard fault while that report is being
// written (a traceback that reads past the stack) must not start it again.
bool guard_fault_taken = false;

// The alternate stack on which the fault handler runs, so that it also works
// when the machine stack itself has overflowed.
alignas(16) uint8_t fault_stack[64 * 1024];

bool is_guard_page(uint64_t page) {
  return (guard_bits[page / 64] >> (page % 64)) & 1;
}

// Formats "prefix0x%08x\n" without stdio (async-signal-safe).
void format_fault(char* out, const char* prefix, uint32_t addr) {
  char* p = out;
  while (*prefix) *p++ = *prefix++;
  *p++ = '0';
  *p++ = 'x';
  for (int shift = 28; shift >= 0; shift -= 4) *p++ = "0123456789abcdef"[(addr >> shift) & 15];
  *p++ = '\n';
  *p = 0;
}

void on_fault(int sig, siginfo_t* info, void*) {
  auto* host = static_cast<uint8_t*>(info->si_addr);
  if (arena_base && host >= arena_base && host < arena_base + RESERVATION) {
    uint64_t offset = static_cast<uint64_t>(host - arena_base);
    if (guard_fault_handler && !guard_fault_taken && is_guard_page(offset / PAGE)) {
      guard_fault_taken = true;
      guard_fault_handler();
    }
    char message[96];
    format_fault(message, "System error: invalid memory access at address ",
                 static_cast<uint32_t>(offset));
    end_on_fault(message);
  }
  // A fault outside the arena is a bug of the interpreter itself: report it
  // and let the default action end the process.
  end_on_fault(sig == SIGBUS ? "System error: bus error\n" : "System error: segmentation fault\n");
}

void install_fault_handler() {
  stack_t ss{};
  ss.ss_sp = fault_stack;
  ss.ss_size = sizeof fault_stack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa {};
  sa.sa_sigaction = on_fault;
  sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGSEGV, &sa, nullptr);
  sigaction(SIGBUS, &sa, nullptr);
}

[[noreturn]] void arena_fail(const char* what) {
  std::fprintf(stderr, "System error: %s\n", what);
  std::fflush(stderr);
  end_fatal();
}

uint64_t page_floor(uint64_t a) { return a & ~(PAGE - 1); }
uint64_t page_ceil(uint64_t a) { return (a + PAGE - 1) & ~(PAGE - 1); }
}  // namespace

void arena_init() {
  if (arena_base) return;
  void* p = mmap(nullptr, RESERVATION, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    std::fprintf(stderr, "System error: cannot reserve the address space of the program\n");
    std::exit(1);
  }
  arena_base = static_cast<uint8_t*>(p);
  install_fault_handler();
}

void arena_grant(Addr a, uint64_t len) {
  uint64_t lo = page_floor(a), hi = page_ceil(uint64_t{a} + len);
  if (hi > RESERVATION || mprotect(arena_base + lo, hi - lo, PROT_READ | PROT_WRITE) != 0)
    arena_fail("cannot grant access to storage");
#ifdef NOLT_HAVE_ASAN
  ASAN_UNPOISON_MEMORY_REGION(arena_base + lo, hi - lo);
#endif
}

void arena_revoke(Addr a, uint64_t len) {
  uint64_t lo = page_floor(a), hi = page_ceil(uint64_t{a} + len);
  if (hi > RESERVATION) arena_fail("cannot revoke access to storage");
  // Dropping the pages returns their memory to the host; PROT_NONE makes any
  // later access fault.
  if (mmap(arena_base + lo, hi - lo, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_FIXED,
           -1, 0) == MAP_FAILED)
    arena_fail("cannot revoke access to storage");
#ifdef NOLT_HAVE_ASAN
  // Marks left on the storage would turn a later access into a sanitizer
  // report instead of the fault that revoked storage gives.
  clear_sanitizer_marks(arena_base + lo, hi - lo);
#endif
}

uint8_t* arena_range(Addr a, uint64_t len) {
  if (len >= (1ull << 31)) arena_fail("storage range too long");
  return arena_base + a;
}

void arena_move(Addr dst, Addr src, uint32_t len) {
  if (len) std::memmove(arena_range(dst, len), arena_range(src, len), len);
}

bool arena_poisoning = true;

void arena_poison(Addr a, uint32_t len) {
#ifdef NOLT_HAVE_ASAN
  if (arena_poisoning) ASAN_POISON_MEMORY_REGION(arena_base + a, len);
#else
  (void)a;
  (void)len;
#endif
}

void arena_unpoison(Addr a, uint32_t len) {
#ifdef NOLT_HAVE_ASAN
  ASAN_UNPOISON_MEMORY_REGION(arena_base + a, len);
#else
  (void)a;
  (void)len;
#endif
}

void arena_set_guard_fault_handler(GuardFaultHandler handler) {
  guard_fault_handler = handler;
  guard_fault_taken = false;
}

void arena_mark_guard(Addr page, bool is_guard) {
  uint64_t n = page / PAGE;
  if (is_guard)
    guard_bits[n / 64] |= uint64_t{1} << (n % 64);
  else
    guard_bits[n / 64] &= ~(uint64_t{1} << (n % 64));
}
