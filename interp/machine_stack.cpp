#include "interp/machine_stack.h"

#include "interp/errors.h"

uintptr_t machine_stack_limit = 0;

void machine_stack_overflow() {
  machine_stack_limit = 0;  // the report itself may go a little deeper
  run_error_fatal(-302, nullptr);
}
