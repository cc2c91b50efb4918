// The program's access to run-time errors, the collector and a dump of its
// variables: runerr, errorclear, collect and display.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "functions/builtins.h"
#include "functions/function_support.h"
#include "interp/frames.h"
#include "runtime/collect.h"
#include "runtime/defaults.h"
#include "runtime/image.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/static_data.h"
#include "runtime/streams.h"

namespace {
// Error numbers are kept in 16 bits.
constexpr int32_t ERROR_NUMBER_MAX = 32767;

// One line "   name = image".
void show_variable(std::FILE* out, Descriptor name, Descriptor value) {
  std::fputs("   ", out);
  write_string(out, name);
  std::fputs(" = ", out);
  outimage(out, value, 0);
  std::fputc('\n', out);
}

// The parameters, dynamic locals and statics of the procedure called with
// the argument array at `arg_base` and the frame at `frame`.
// False when the argument array holds no procedure (nothing to show).
bool show_procedure_level(std::FILE* out, Addr frame, Addr arg_base) {
  const Descriptor callee = load_desc(arg_base);
  if (callee.tag != TAG_PROC) return false;
  const Addr block = callee.val;
  const auto* proc = arena_at<ProcBlock>(block);
  const uint32_t params = static_cast<uint32_t>(std::abs(proc->param_count));
  const uint32_t locals = static_cast<uint32_t>(std::max(proc->dynamic_count, 0));
  const uint32_t statics = static_cast<uint32_t>(std::max(proc->static_count, 0));
  const auto first_static = static_cast<uint32_t>(proc->first_static);
  const Addr names = block + offsetof(ProcBlock, local_names);
  auto name = [&](uint32_t k) { return load_desc(names + 8 * k); };

  write_string(out, proc->name);
  std::fputs(" local identifiers:\n", out);
  for (uint32_t k = 0; k < params; ++k) show_variable(out, name(k), load_desc(arg_base + 8 * (k + 1)));
  for (uint32_t k = 0; k < locals; ++k)
    show_variable(out, name(params + k), load_desc(frame + sizeof(ProcFrame) + 8 * k));
  for (uint32_t k = 0; k < statics; ++k)
    show_variable(out, name(params + locals + k), load_desc(vm.icode.statics + 8 * (first_static + k)));
  return true;
}

void show_globals(std::FILE* out) {
  std::fputs("global identifiers:\n", out);
  for (Addr g = vm.icode.globals, n = vm.icode.global_names; g < vm.icode.global_names; g += 8, n += 8)
    show_variable(out, load_desc(n), load_desc(g));
}
}  // namespace

// runerr(i, x): raises run-time error i, with x as offending value when it is
// given. Numbers that the error state cannot hold (above 32767) are out of
// range like those below 1.
int fn_runerr(int count, Addr args) {
  if (count < 1) return raise_plain(101);
  int32_t number = 0;
  if (!integer_of_slot(args, 1, &number)) return SIG_FAIL;
  if (number < 1 || number > ERROR_NUMBER_MAX) return raise_on_slot(205, args, 1);
  if (count == 1) return raise_plain(number);
  return raise_on_slot(number, args, 2);
}

// errorclear(): no error recorded. Slot 0 keeps the procedure value.
int fn_errorclear(Addr) {
  vm.error_number = 0;
  vm.error_text = sdata.empty_string;
  vm.error_offender = null_desc();
  return SIG_RESULT;
}

int fn_collect(Addr args) {
  collect_garbage(GC_REQUEST_COLLECT);
  return result(args, null_desc());
}

// display(i, f): the variables of the innermost i procedure calls (default:
// all of them) and the globals, written to f (default &errout).
int fn_display(Addr args) {
  int32_t levels = 0;
  const Descriptor levels_arg = slot(args, 1);
  if (default_long(&levels_arg, &levels, vm.call_level) == RC_ERROR) return raise_recorded();
  Descriptor file = slot(args, 2);
  if (default_file(&file, block_desc(TAG_FILE, sdata.errout_file)) == RC_ERROR) return raise_recorded();
  if ((arena_at<FileBlock>(file.val)->status & FS_WRITE) == 0) {
    run_error(213, &file);
    return SIG_FAIL;
  }
  if (levels < 0) return raise_on_slot(205, args, 1);

  if (std::FILE* out = file_stream(file.val)) {
    const int32_t shown = levels < vm.call_level ? levels : vm.call_level;
    Addr frame = vm.proc_frame, arg_base = vm.arg_base;
    for (int32_t level = 0; level < shown && frame != 0; ++level) {
      if (!show_procedure_level(out, frame, arg_base)) break;
      const auto* f = arena_at<ProcFrame>(frame);
      frame = f->saved_proc_frame;
      arg_base = f->saved_arg_base;
    }
    show_globals(out);
    std::fflush(out);
  }
  return result(args, null_desc());
}
