/*
 * Takes the program from the command line to a running main. Memory, static data and the operator
 * and co-expression tables are set up first, then the options are handled and the icode is loaded.
 * Only then can the first expression frame be built and main pushed, because main's descriptor
 * comes from the loaded globals. Two short instruction sequences in static memory stand in for a
 * caller.
 */
#include "interp/startup.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "functions/dos/emulation.h"
#include "interp/build_variant.h"
#include "interp/errors.h"
#include "interp/frames.h"
#include "interp/interp.h"
#include "interp/loader.h"
#include "interp/opcodes.h"
#include "interp/proc_blocks.h"
#include "interp/routines.h"
#include "operators/coexpr.h"
#include "operators/construction.h"
#include "operators/coswitch.h"
#include "operators/keyword_checks.h"
#include "operators/keywords.h"
#include "runtime/arena.h"
#include "runtime/collect.h"
#include "runtime/heap.h"
#include "runtime/machine_state.h"
#include "runtime/program_end.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/static_data.h"


namespace {
// Handles the leading options; returns the index of the icode file name.
int parse_options(int argc, char** argv) {
  int i = 1;
  while (i < argc && argv[i][0] == '-') {
    const char* arg = argv[i++];
    // Other options are skipped without a message. The file may be attached or come next:
    // "-eerr.txt" and "-e err.txt" both name err.txt.
    if (arg[1] != 'e') continue;
    const char* file = arg + 2;
    if (*file == 0) {
      if (i >= argc) startup_error("no file name given for redirection of &errout");
      file = argv[i++];
    }
    // A name that starts with '-' selects standard output. Flushing first sends text already
    // buffered to the old destination.
    if (file[0] == '-') {
      std::fflush(stderr);
      dup2(STDOUT_FILENO, STDERR_FILENO);
    } else if (std::freopen(file, "w", stderr) == nullptr) {
      system_error("Unable to redirect &errout\n");
    }
  }
  return i;
}

// Static code outside the image: the halt that the start-up frame fails to,
// and the sequence that calls main with one argument and halts.
struct StartupCode {
  Addr halt;
  Addr call_main;
};

StartupCode make_startup_code() {
  Addr halt = static_alloc(2);
  store16(halt, OP_HALT);
  Addr seq = static_alloc(8);
  // The layout is a 2-byte opcode, a 4-byte argument count at offset 2 and the halt at offset 6, 8
  // bytes together.
  store16(seq, OP_CALL);
  store32(seq + 2, 1);
  store16(seq + 6, OP_HALT);
  return {halt, seq};
}

void push(Descriptor d) {
  store_desc(vm.stack_top + 4, d);
  vm.stack_top += 8;
}

// Pushes main, a result slot and one string per program argument, and turns
// the arguments into a list in that slot.
void push_main_and_arguments(int argc, char** argv, int first) {
  Descriptor main = load_desc(vm.icode.globals);
  if (vm.icode.globals == vm.icode.global_names || main.tag != TAG_PROC) run_error_fatal(-117, nullptr);
  int count = argc - first;
  // Main and the result slot take 16 bytes and each argument 8, so three arguments need 40. The
  // sum is 64 bits wide so that a large count cannot wrap.
  uint64_t needed = 16 + 8ull * static_cast<uint64_t>(count);
  if (vm.stack_top + needed >= vm.stack_limit) run_error_fatal(-301, nullptr);
  push(main);
  push(null_desc());
  // The top of stack is a descriptor's second word, so the null descriptor just pushed starts 4
  // bytes lower.
  Addr slot0 = vm.stack_top - 4;
  for (int i = first; i < argc; ++i) {
    uint32_t len = static_cast<uint32_t>(std::strlen(argv[i]));
    if (reserve_string_space(len) != RC_OK) run_error_fatal(0, nullptr);
    push(str_desc(len, new_string_from_host(argv[i], len)));
  }
  if (make_list(count, slot0) == SIG_FAIL) end_fatal();
  // Drops the argument strings, leaving main and the list: the single argument that the call
  // instruction counts.
  vm.stack_top = slot0 + 4;
}
}  // namespace

void vmrun_main(int argc, char** argv) {
  arena_init();
  if (!heap_init()) end_program(1);
  const char* stress = std::getenv("NOLTGCSTRESS");
  gc_stress_mode = stress && std::strcmp(stress, "1") == 0;
  reset_machine_state();
  init_static_data();
  init_keyword_checks();
  init_keyword_texts();
  init_main_scratch();
  init_routines();
  init_proc_blocks();
  init_coexprs();
  if (dos_build) dos_emulation_init();
  StartupCode startup = make_startup_code();

  vm.ipc = 0;
  int first = parse_options(argc, argv);
  load_icode(first < argc ? argv[first] : nullptr);

  // The start-up expression frame fails to the halt instruction.
  Addr block = vm.main_coexpr.val;
  Addr frame = block + COEXPR_STACK_OFFSET;
  *arena_at<ExprFrame>(frame) = {startup.halt, 0, 0, 1};
  vm.expr_frame = frame;
  vm.gen_frame = 0;
  vm.proc_frame = 0;
  vm.interp_depth = 0;
  // stack_top addresses the last word in use, so the first push lands directly behind the frame.
  vm.stack_top = frame + sizeof(ExprFrame) - 4;
  vm.ipc = startup.call_main;

  push_main_and_arguments(argc, argv, first + 1);
  vm.arg_base = 0;
  run_on_main_context(vm.main_coexpr.val, [] {
    interp(0, 0);
    end_program(0);
  });
}
