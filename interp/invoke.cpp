/*
 * Turns the callee and arguments on the interpreter stack into something the loop can go on with.
 * invoke_value first settles slot 0: an integer selects an argument, a string is looked up as a
 * procedure name, a procedure is taken as it is. It then dereferences the arguments, fits their
 * number to the parameters, and either hands a built-in's argument array back to the caller or
 * builds a procedure frame and points vm at the entry. It works on vm's registers, so the loop
 * must save its own first and reload them after INVOKE_CONTINUE.
 */
#include "interp/invoke.h"

#include <cstring>

#include "interp/calling.h"
#include "interp/errors.h"
#include "interp/frames.h"
#include "interp/proc_blocks.h"
#include "interp/trace.h"
#include "operators/construction.h"
#include "runtime/convert.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/variables.h"

namespace {
bool same_chars(Descriptor a, std::string_view b) {
  return str_len(a) == b.size() && std::memcmp(arena_range(a.val, b.size()), b.data(), b.size()) == 0;
}

// Refuses pushes of `bytes` more above the stack top that would pass the end
// of the block.
void check_room(uint64_t bytes) {
  // stack_top is the address of the last word in use, so adding 4 gives the end of the last word
  // pushed. The sum is 64 bits wide and cannot wrap.
  if (uint64_t{vm.stack_top} + bytes + 4 > stack_end()) run_error_fatal(-301, nullptr);
}

void push_nulls(int64_t count) {
  for (int64_t i = 0; i < count; ++i) {
    store_desc(vm.stack_top + 4, null_desc());
    vm.stack_top += 8;
  }
}

// Dereferences slots 0..n that hold variables; false after a reported error
// that &error converted.
bool dereference_slots(Addr args, int first, int32_t last) {
  for (int32_t i = first; i <= last; ++i) {
    Addr slot = args + 8 * static_cast<uint32_t>(i);
    Descriptor d = load_desc(slot);
    if (!is_variable(d)) continue;
    if (deref(&d) == RC_ERROR) {
      run_error(0, nullptr);
      return false;
    }
    store_desc(slot, d);
  }
  return true;
}

// Integer selection: n(x1, ..., xk) produces xn, counted from either end.
int select_argument(Addr args, int32_t n, int32_t index) {
  int32_t p = to_position(index, static_cast<uint32_t>(n));
  if (p == CV_FAILED || p > n) return INVOKE_FAIL;
  store_desc(args, load_desc(args + 8 * static_cast<uint32_t>(p)));
  vm.stack_top = args + 4;
  return INVOKE_CONTINUE;
}

// Gathers the surplus arguments from slot m on into a list in slot m.
bool collect_surplus(Addr args, int32_t n, int32_t m) {
  // Slot m - 1 lends itself to make_list as the result slot, since the elements lie right above
  // it; its own value waits in gc_temps and is put back. With n = 4 and m = 2, slots 2 to 4 become
  // one list in slot 2.
  Addr keep = args + 8 * static_cast<uint32_t>(m - 1);
  vm.gc_temps[0] = load_desc(keep);
  vm.gc_temp_count = 1;
  int ok = make_list(n - m + 1, keep);
  Descriptor list = load_desc(keep);
  store_desc(keep, vm.gc_temps[0]);
  vm.gc_temp_count = 0;
  if (ok == SIG_FAIL) return false;
  store_desc(keep + 8, list);
  vm.stack_top = keep + 12;
  return true;
}
}  // namespace

int string_to_procedure(Descriptor* d, int arity) {
  std::string_view name = string_chars(*d);
  // The test is of the global's present value, so a procedure's global that now holds something
  // else no longer answers to its name.
  for (Addr g = vm.icode.globals, n = vm.icode.global_names; g < vm.icode.global_names; g += 8, n += 8) {
    Descriptor value = load_desc(g);
    if (value.tag == TAG_PROC && same_chars(load_desc(n), name)) {
      *d = value;
      return TC_PROC;
    }
  }
  Addr block = find_builtin_procedure(name, arity);
  if (block == 0) return CV_FAILED;
  *d = block_desc(TAG_PROC, block);
  return TC_PROC;
}

int invoke_value(int32_t n, Addr* args_out, int* count_out) {
  Addr call_top = vm.stack_top;
  Addr args = call_top - 8 * static_cast<uint32_t>(n) - 4;
  vm.trace_nargs = n;
  vm.trace_args = args;

  if (!dereference_slots(args, 0, 0)) return INVOKE_FAIL;
  Descriptor callee = load_desc(args);
  if (callee.tag != TAG_PROC) {
    int32_t index;
    // Selection comes before the arguments are dereferenced, so a selected variable stays a
    // variable.
    if (to_integer(callee, &index) == TC_INTEGER) return select_argument(args, n, index);
    ConvBuffer buf;
    // The conversion works on a copy, so that error 106 reports the callee as the program gave it.
    Descriptor name = callee;
    if (to_string(&name, buf.addr()) == CV_FAILED || string_to_procedure(&name, n) != TC_PROC) {
      run_error(106, &callee);
      return INVOKE_FAIL;
    }
    callee = name;
    store_desc(args, callee);
  }
  if (!dereference_slots(args, 1, n)) return INVOKE_FAIL;

  Addr block = callee.val;
  auto* proc = arena_at<ProcBlock>(block);
  // The low 16 bits are signed: 0xFFFF gives -1. For a procedure, a negative p means -p
  // parameters, the last of which takes a list.
  int32_t p = static_cast<int16_t>(proc->param_count & 0xFFFF);
  int32_t dynamic_count = proc->dynamic_count;
  if (p >= 0) {
    if (n > p) {
      vm.stack_top -= 8 * static_cast<uint32_t>(n - p);
    } else if (n < p) {
      // A count from the icode may be anything, negative too.
      const int64_t missing = int64_t{p} - n;
      check_room(8ull * static_cast<uint64_t>(missing));
      push_nulls(missing);
    }
    n = p;
    vm.trace_nargs = n;
  } else if (dynamic_count >= 0) {
    int32_t m = -p;
    if (n < m - 1) {
      const int64_t missing = int64_t{m} - 1 - n;
      check_room(8ull * static_cast<uint64_t>(missing));
      push_nulls(missing);
      n = m - 1;
    }
    if (n == m - 1) check_room(8);  // the list takes a new slot
    if (!collect_surplus(args, n, m)) return INVOKE_FAIL;
    n = m;
  }

  if (dynamic_count < 0) {
    *args_out = args;
    *count_out = n;
    return (p == -1 || dynamic_count == DYNAMIC_RECORD) ? INVOKE_BUILTIN_COUNTED : INVOKE_BUILTIN;
  }

  // The margin is measured from the stack top at the call, before arguments were added or dropped.
  // procedure_frame_fits makes the same tests for the loop's own calls, so the two must change
  // together.
  if (vm.current_coexpr.val == vm.main_coexpr.val && uint64_t{call_top} + STACK_MARGIN > vm.stack_limit)
    run_error_fatal(-301, nullptr);
  check_room(sizeof(ProcFrame) + 8ull * static_cast<uint32_t>(dynamic_count));

  Addr frame = vm.stack_top + 4;
  *arena_at<ProcFrame>(frame) = {n, vm.proc_frame, vm.expr_frame, vm.gen_frame, vm.arg_base, vm.ipc,
                                 vm.interp_depth, 0};
  vm.stack_top = frame + sizeof(ProcFrame) - 4;
  vm.arg_base = args;
  vm.proc_frame = frame;
  if (tracing()) trace_call(block, n, args + 8);
  vm.ipc = proc->entry;
  vm.expr_frame = 0;
  vm.gen_frame = 0;
  // The locals start right after the frame, where the loop's local_var computes their addresses.
  push_nulls(dynamic_count);
  vm.call_level = static_cast<uint16_t>(vm.call_level + 1);
  return INVOKE_CONTINUE;
}
