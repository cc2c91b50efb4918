#include "operators/coswitch.h"

#include <setjmp.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "interp/errors.h"
#include "interp/interp.h"
#include "interp/machine_stack.h"
#include "runtime/blocks.h"
#include "runtime/machine_state.h"
#include "runtime/sanitizer.h"
#include "runtime/scratch.h"

#ifndef NOLT_CONTEXT_ASM
#include <ucontext.h>
#endif


#ifdef NOLT_CONTEXT_ASM
extern "C" void nolt_switch_stack(void** save_sp, void* new_sp);
extern "C" void nolt_context_start();
#endif
extern "C" void nolt_context_main();

namespace context_detail {
ContextSlot* slots = nullptr;
uint32_t slot_count = 0;
uint32_t running_handle = 0;
Addr checked_block = 0;
uint32_t checked_handle = 0;
MachineContext* checked_context = nullptr;
}  // namespace context_detail

namespace {
constexpr size_t PAGE = 4096;
// Stacks are committed as they are touched, so the sizes cost address space
// only. A co-expression's interpreter stack (at most 64 KiB) bounds how deep
// its loop can nest; these leave room for that with a wide margin.
constexpr size_t COEXPR_STACK_SIZE = 16u << 20;
constexpr size_t MAIN_STACK_SIZE = 64u << 20;
constexpr size_t POOL_LIMIT = 1024;
}  // namespace

struct MachineContext {
  uint32_t slot = 0;         // its index in the table, which records the owner
  uint32_t handle = 0;       // slot + 1, as the owner's block holds it
  uint8_t* mapping = nullptr;  // the guard page, then the stack
  size_t size = 0;           // of the mapping
  void* sp = nullptr;        // saved stack pointer while not running
  uintptr_t stack_limit = 0;  // machine_stack_limit while it runs
#ifndef NOLT_CONTEXT_ASM
  ucontext_t uc;
#endif
  ScratchStack scratch;
  sigjmp_buf guard_jump;     // where a stack-guard fault in this context goes
  void (*body)() = nullptr;  // what a fresh context runs
};

namespace {
std::vector<std::unique_ptr<MachineContext>> contexts;  // by slot; the objects never move
std::vector<context_detail::ContextSlot> slot_table;   // by slot: owner and context
std::vector<uint32_t> free_slots;
struct Mapping {
  uint8_t* base;
  size_t size;
};
std::vector<Mapping> stack_pool;
MachineContext* running = nullptr;
MachineContext process_context;  // the process's own stack, left for good
MachineContext* starting = nullptr;

uintptr_t stack_bottom_of(const MachineContext& c) { return reinterpret_cast<uintptr_t>(c.mapping + PAGE); }

bool map_stack(MachineContext& c, size_t size) {
  for (size_t i = 0; i < stack_pool.size(); ++i) {
    if (stack_pool[i].size != size) continue;
    c.mapping = stack_pool[i].base;
    c.size = size;
    stack_pool.erase(stack_pool.begin() + static_cast<long>(i));
    return true;
  }
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                 -1, 0);
  if (p == MAP_FAILED) return false;
  if (mprotect(p, PAGE, PROT_NONE) != 0) {
    munmap(p, size);
    return false;
  }
  c.mapping = static_cast<uint8_t*>(p);
  c.size = size;
  return true;
}

void unmap_stack(MachineContext& c) {
  if (!c.mapping) return;
#ifdef NOLT_HAVE_ASAN
  // A stack left without unwinding (a co-expression freed while suspended,
  // a context a harness has abandoned) keeps its frames' redzones in the
  // shadow memory; the next user of the mapping must not inherit them. The
  // frames of a co-expression that switched away all lie above its saved
  // stack pointer; an abandoned running context may have used all of it.
  uint8_t* low = c.mapping + PAGE;
#ifdef NOLT_CONTEXT_ASM
  auto* saved = static_cast<uint8_t*>(c.sp);
  if (&c != running && saved && saved - 256 > low && saved < c.mapping + c.size) low = saved - 256;
#endif
  clear_sanitizer_marks(low, static_cast<size_t>(c.mapping + c.size - low));
#endif
  if (stack_pool.size() < POOL_LIMIT)
    stack_pool.push_back({c.mapping, c.size});
  else
    munmap(c.mapping, c.size);
  c.mapping = nullptr;
}

// Fiber annotations, so that AddressSanitizer follows the stack switches.
void start_switch(void** fake_stack, const MachineContext& to) {
#ifdef NOLT_HAVE_ASAN
  __sanitizer_start_switch_fiber(fake_stack, reinterpret_cast<void*>(stack_bottom_of(to)), to.size - PAGE);
#else
  (void)fake_stack;
  (void)to;
#endif
}
void finish_switch(void* fake_stack) {
#ifdef NOLT_HAVE_ASAN
  __sanitizer_finish_switch_fiber(fake_stack, nullptr, nullptr);
#else
  (void)fake_stack;
#endif
}

void make_current(MachineContext& c) {
  running = &c;
  context_detail::running_handle = c.handle;
  current_scratch = &c.scratch;
  machine_stack_limit = c.stack_limit;
}

// Prepares a fresh context so that switching to it runs its body.
void prepare(MachineContext& c) {
#ifdef NOLT_CONTEXT_ASM
  auto* top = reinterpret_cast<uintptr_t*>(reinterpret_cast<uintptr_t>(c.mapping + c.size) & ~uintptr_t{15});
  *--top = 0;                                                 // no return address
  *--top = reinterpret_cast<uintptr_t>(&nolt_context_start);  // where the first switch "returns"
  for (int i = 0; i < 6; ++i) *--top = 0;                     // the callee-saved registers
  c.sp = top;
#else
  getcontext(&c.uc);
  c.uc.uc_stack.ss_sp = c.mapping + PAGE;
  c.uc.uc_stack.ss_size = c.size - PAGE;
  c.uc.uc_link = nullptr;
  makecontext(&c.uc, nolt_context_main, 0);
#endif
}

void switch_context(MachineContext& from, MachineContext& to) {
  void* fake_stack = nullptr;
  start_switch(&fake_stack, to);
  make_current(to);
#ifdef NOLT_CONTEXT_ASM
  nolt_switch_stack(&from.sp, to.sp);
#else
  swapcontext(&from.uc, &to.uc);
#endif
  finish_switch(fake_stack);
}

Addr owner_of(const MachineContext& c) { return slot_table[c.slot].owner; }

void set_owner(uint32_t slot, Addr block) { slot_table[slot].owner = block; }

MachineContext& context_of(Addr block) {
  MachineContext* c = owned_context(block);
  if (c == nullptr) system_error("invalid co-expression context");
  return *c;
}

MachineContext& new_context(Addr block, size_t stack_size) {
  uint32_t slot;
  if (!free_slots.empty()) {
    slot = free_slots.back();
    free_slots.pop_back();
  } else {
    slot = static_cast<uint32_t>(contexts.size());
    contexts.push_back(std::make_unique<MachineContext>());
    slot_table.push_back({0, contexts.back().get()});
    context_detail::slots = slot_table.data();
    context_detail::slot_count = static_cast<uint32_t>(slot_table.size());
  }
  MachineContext& c = *contexts[slot];
  c.slot = slot;
  c.handle = slot + 1;
  set_owner(slot, block);
  c.scratch = coexpr_scratch_stack();
  if (!map_stack(c, stack_size)) {
    set_owner(slot, 0);
    free_slots.push_back(slot);
    return c;
  }
  c.stack_limit = stack_bottom_of(c) + MACHINE_STACK_MARGIN;
  arena_at<CoexprBlock>(block)->context[0] = c.handle;
  return c;
}

// The body of every created co-expression: the instruction loop from the
// body's first instruction, which never returns.
void run_coexpr_body() {
  interp(0, 0);
  system_error("INTERP() RETURNED IN COSWITCH");
}

// A fault on a guard page leaves the frames below this one without
// unwinding them. AddressSanitizer's marks on their redzones must go, or
// the calls that report the fault would be taken for overflows of them.
void forget_unwound_frames(const MachineContext& c) {
#ifdef NOLT_HAVE_ASAN
  uint8_t* low = c.mapping + PAGE;
  auto* here = static_cast<uint8_t*>(__builtin_frame_address(0));
  if (here > low) clear_sanitizer_marks(low, static_cast<size_t>(here - low));
#else
  (void)c;
#endif
}
}  // namespace

extern "C" void nolt_context_main() {
  finish_switch(nullptr);
  MachineContext& c = *starting;
  if (sigsetjmp(c.guard_jump, 0) != 0) {
    forget_unwound_frames(c);
    run_error_fatal(-301, nullptr);
  }
  c.body();
  std::abort();
}

void run_on_main_context(Addr main_block, void (*body)()) {
  MachineContext& c = new_context(main_block, MAIN_STACK_SIZE);
  if (owner_of(c) == 0) run_error_fatal(-302, nullptr);
  c.scratch = main_scratch_stack();
  c.body = body;
  prepare(c);
  starting = &c;
  switch_context(process_context, c);
  std::abort();  // the main context never switches back to the process stack
}


bool make_context(Addr block) {
  return owns_context(block) || owner_of(new_context(block, COEXPR_STACK_SIZE)) == block;
}

void coswitch(Addr from, Addr to, bool first) {
  MachineContext& old = context_of(from);
  MachineContext& next = context_of(to);
  // A co-expression that activates itself saves its state and loads the
  // same state again: it goes on where it is. (Switching would load the
  // stack pointer saved when it last gave up control, long gone.)
  if (&old == &next && !first) return;
  if (first) {
    next.body = run_coexpr_body;
    prepare(next);
    starting = &next;
  }
  switch_context(old, next);
}

void resume_context(MachineContext* next) {
  if (next != running) switch_context(*running, *next);
}

MachineContext* running_context() { return running; }

void release_context(Addr block) {
  // The sweep has freed the block's activator blocks and is about to free the
  // block itself.
  forget_checked_block();
  MachineContext* owned = owned_context(block);
  if (owned == nullptr) return;
  MachineContext& c = *owned;
  if (&c == running) system_error("release of the running co-expression");
  release_scratch(c.scratch);
  unmap_stack(c);
  set_owner(c.slot, 0);
  free_slots.push_back(c.slot);
}

void stack_guard_fault() {
  if (running) siglongjmp(running->guard_jump, 1);
  run_error_fatal(-301, nullptr);
}

void reset_contexts() {
  // Only the stack the caller runs on is kept. A harness whose end hook has
  // jumped back to its own stack has left the running context for good, so
  // that one is dropped too.
  auto* here = static_cast<uint8_t*>(__builtin_frame_address(0));
  for (auto& c : contexts) {
    bool caller_is_on_it = c->mapping && here >= c->mapping && here < c->mapping + c->size;
    if (caller_is_on_it) continue;
    c->sp = nullptr;  // abandoned wherever its frames are: all of its stack is cleared
    unmap_stack(*c);
  }
  contexts.clear();
  slot_table.clear();
  context_detail::slots = nullptr;
  context_detail::slot_count = 0;
  context_detail::running_handle = 0;
  forget_checked_block();
  free_slots.clear();
  running = nullptr;
  starting = nullptr;
  // The pooled stacks keep the pages their last users touched; a process
  // that runs program after program would keep the most any run needed.
  for (const Mapping& m : stack_pool) {
#ifdef NOLT_HAVE_ASAN
    clear_sanitizer_marks(m.base, m.size);
#endif
    munmap(m.base, m.size);
  }
  stack_pool.clear();
}
