#include "interp/machine_stack.h"

#include <sys/resource.h>

#include "interp/errors.h"

uintptr_t machine_stack_limit = 0;

namespace {
// Left free below the limit: room for the routines that run between two
// checks and for the error report itself.
constexpr uintptr_t SAFETY_MARGIN = 256 * 1024;
constexpr uintptr_t DEFAULT_STACK = 8u << 20;
}  // namespace

void set_machine_stack_limit(uintptr_t size) {
  uintptr_t here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  machine_stack_limit = size > SAFETY_MARGIN ? here - (size - SAFETY_MARGIN) : here;
}

void init_main_machine_stack() {
  rlimit limit{};
  uintptr_t size = DEFAULT_STACK;
  if (getrlimit(RLIMIT_STACK, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) size = limit.rlim_cur;
  // What start-up has used so far is far below a page or two of this.
  set_machine_stack_limit(size - 64 * 1024);
}

void machine_stack_overflow() {
  machine_stack_limit = 0;  // the report itself may go a little deeper
  run_error_fatal(-302, nullptr);
}
