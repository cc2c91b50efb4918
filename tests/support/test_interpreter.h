// Brings up a machine with the interpreter's tables and an empty main
// co-expression, for unit tests that call operators and functions on
// argument arrays built by hand. Program ends throw ProgramEnd, so that a
// test can catch what would have ended the process.
#pragma once

#include <cstdint>

#include "interp/proc_blocks.h"
#include "interp/routines.h"
#include "operators/keyword_checks.h"
#include "operators/keywords.h"
#include "runtime/program_end.h"
#include "runtime/streams.h"
#include "tests/support/test_machine.h"

struct ProgramEnd {
  int status;
};
[[noreturn]] inline void throw_program_end(int status) { throw ProgramEnd{status}; }

// Returns the main co-expression's block, `stack_bytes` long, whose stack
// is empty (vm.stack_top is the word before its first slot).
inline Addr bring_up_test_interpreter(TestMachineSizes sizes, uint32_t stack_bytes) {
  bring_up_test_machine(sizes);
  init_routines();
  init_proc_blocks();
  init_keyword_checks();
  init_keyword_texts();
  reset_streams();
  set_end_hook(throw_program_end);
  dump_on_error = false;
  Addr block = heap_alloc_guarded(stack_bytes);
  if (block == 0) return 0;
  auto* c = arena_at<CoexprBlock>(block);
  c->kind = TC_COEXPR;
  c->serial = 1;
  c->refresh = null_desc();
  vm.main_coexpr = vm.current_coexpr = block_desc(TAG_COEXPR, block);
  vm.stack_top = block + COEXPR_STACK_OFFSET - 4;
  return block;
}
