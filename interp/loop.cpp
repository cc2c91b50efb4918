// The instruction loop.
//
// `ipc` and `stack_top` live in locals (`ipc`, `sp`) while instructions run;
// SAVE() writes them back before every call out of the loop, and RELOAD()
// reads them again afterwards, because the callee may have moved them: a
// suspended built-in runs a nested call of this loop, and an unwinding signal
// hands an outer level the registers as the inner level left them. The other
// registers (expr_frame, gen_frame, proc_frame, arg_base) are read and written
// in `vm` directly.
//
// Dispatch is a computed goto over the opcode; every instruction ends with
// NEXT, which fetches and dispatches the next one.
#include "interp/interp.h"

#include <cstdio>

#include "interp/errors.h"
#include "interp/invoke.h"
#include "interp/machine_stack.h"
#include "interp/opcodes.h"
#include "interp/routines.h"
#include "interp/stack_ops.h"
#include "interp/trace.h"
#include "operators/coexpr.h"
#include "operators/construction.h"
#include "operators/operators.h"
#include "runtime/machine_state.h"
#include "runtime/static_data.h"
#include "runtime/variables.h"

namespace {
// The value an expression return carries to an outer level of the loop.
Descriptor expr_return_value;

[[noreturn]] void unimplemented(uint32_t opcode) {
  char message[244];
  std::snprintf(message, sizeof message, "unimplemented opcode: %ld\n",
                static_cast<long>(static_cast<int32_t>(static_cast<int16_t>(opcode))));
  system_error(message);
}

[[noreturn]] void not_built(const char* what) {
  char message[120];
  std::snprintf(message, sizeof message, "%s is not implemented", what);
  system_error(message);
}

// Exchanges the scanning environment saved in a procedure frame with the
// current &subject and &pos.
void exchange_scan_environment(Addr scan_save) {
  auto* subject = arena_at<KeywordVarBlock>(sdata.kw_subject);
  auto* pos = arena_at<KeywordVarBlock>(sdata.kw_pos);
  Descriptor saved = load_desc(scan_save);
  store_desc(scan_save, subject->value);
  subject->value = saved;
  uint32_t saved_pos = load32(scan_save + 12);
  store32(scan_save + 12, pos->value.val);
  pos->value.val = saved_pos;
}

// Dereferences the operands that `mask` marks (bit i: slot i). RC_ERROR
// when one fails, with the error recorded.
int deref_operands(Addr args, uint32_t mask, int count) {
  for (int i = 1; i <= count; ++i) {
    if (!(mask & (1u << i))) continue;
    Addr slot = arg_slot(args, i);
    Descriptor d = load_desc(slot);
    if (!is_variable(d)) continue;
    if (deref(&d) == RC_ERROR) return RC_ERROR;
    store_desc(slot, d);
  }
  return RC_OK;
}
}  // namespace

int interp(int kind, Addr args) {
  Addr ipc;
  Addr sp;
  int signal = 0;
  Addr call_args = 0;  // argument array of the latest routine call

#define SAVE() (vm.ipc = ipc, vm.stack_top = sp)
#define RELOAD() (ipc = vm.ipc, sp = vm.stack_top)
#define PUSH(d) (store_desc(sp + 4, (d)), sp += 8)
#define TOP() load_desc(sp - 4)
#define OPERAND() (ipc += 4, load32(ipc - 4))
#define NEXT                             \
  do {                                   \
    opcode = load16(ipc);                \
    ipc += 2;                            \
    goto* dispatch[opcode < OPCODE_LIMIT ? opcode : 0]; \
  } while (0)
// Rewrites the instruction whose last operand ends at `ipc` into its absolute
// twin: the operand becomes `abs`, the opcode (`operands` operands back)
// becomes `twin`.
#define RESOLVE_N(twin, abs, operands) (store32(ipc - 4, (abs)), store16(ipc - 2 - 4 * (operands), (twin)))
#define RESOLVE(twin, abs) RESOLVE_N(twin, abs, 1)

  static void* dispatch[OPCODE_LIMIT];
  if (dispatch[0] == nullptr) {
    for (void*& target : dispatch) target = &&unknown_opcode;
#define OPCODE(code, name, operands, twin) dispatch[code] = &&name;
#include "interp/opcodes.def"
  }

  ++vm.interp_depth;
  if (vm.interp_depth > 1) check_machine_stack();
  RELOAD();
  if (kind == GEN_BUILTIN) {
    Addr g = sp + 4;
    Addr start = region_start(vm.gen_frame, vm.expr_frame);
    *arena_at<GenFrame>(g) = {GEN_BUILTIN, vm.expr_frame, vm.gen_frame, ipc, 0, 0};
    sp = g + GEN_FRAME_SIZE - 4;
    vm.ipc = ipc;
    sp = copy_region(sp, start, args + 4);
    vm.gen_frame = g;
  }

  uint32_t opcode;
  NEXT;

  // Operators: the argument array is slot 0 (below the operands) and the
  // operands, plus a null workspace slot for six of them.
#define OPERATOR(code, name, symbol, arity, deref_mask, generator, workspace, routine) \
  name : {                                                                              \
    if (workspace) PUSH(null_desc());                                                   \
    call_args = sp - 8 * ((arity) + (workspace)) - 4;                                   \
    vm.trace_args = call_args;                                                          \
    vm.last_opcode = code;                                                              \
    SAVE();                                                                             \
    if ((deref_mask) && deref_operands(call_args, deref_mask, arity) == RC_ERROR) {     \
      run_error(0, nullptr);                                                            \
      goto fail;                                                                        \
    }                                                                                   \
    signal = operator_table[code](call_args);                                           \
    if (generator) goto dispatch_signal;                                                \
    if (signal == SIG_FAIL) goto fail;                                                  \
    sp = call_args + 4;                                                                 \
    NEXT;                                                                               \
  }
#include "interp/opcodes.def"

OP_SCAN_BEGIN : {
  PUSH(keyword_value(sdata.kw_subject));
  PUSH(int_desc(int_val(keyword_value(sdata.kw_pos))));
  call_args = sp - 20;
  vm.trace_args = call_args;
  vm.last_opcode = OP_SCAN_BEGIN;
  SAVE();
  if (!scan_begin) not_built("string scanning");
  signal = scan_begin(2, call_args);
  goto dispatch_signal;
}

OP_SCAN_END : {
  call_args = sp - 12;
  vm.trace_args = call_args;
  vm.last_opcode = OP_SCAN_END;
  SAVE();
  if (!scan_end) not_built("string scanning");
  signal = scan_end(1, call_args);
  goto dispatch_signal;
}

OP_NULL_COPY_OUTER : {
  Descriptor outer = load_desc(vm.expr_frame - 8);
  PUSH(null_desc());
  PUSH(outer);
  NEXT;
}

OP_SET_FAILURE : {
  int32_t rel = static_cast<int32_t>(OPERAND());
  arena_at<ExprFrame>(vm.expr_frame)->failure_ipc = ipc + rel;
  NEXT;
}

OP_ACTIVATE : {
  SAVE();
  bool produced = coexpr_activate(sp - 12);
  RELOAD();
  if (!produced) goto fail;
  sp -= 8;
  NEXT;
}

OP_CO_RESULT : {
  SAVE();
  if (!coexpr_result(sp - 4)) goto fail;
  RELOAD();
  NEXT;
}

OP_CO_FAIL : {
  SAVE();
  coexpr_fail();
  RELOAD();
  NEXT;
}

OP_CREATE : {
  int32_t rel = static_cast<int32_t>(OPERAND());
  PUSH(null_desc());
  call_args = sp - 4;
  vm.trace_args = call_args;
  vm.last_opcode = OP_CREATE;
  SAVE();
  signal = create_coexpr(ipc + rel, call_args);
  goto dispatch_signal;
}

OP_PUSH_CSET : {
  int32_t rel = static_cast<int32_t>(OPERAND());
  Addr block = ipc + rel;
  RESOLVE(OP_PUSH_CSET_ABS, block);
  PUSH(block_desc(TAG_CSET, block));
  NEXT;
}

OP_PUSH_CSET_ABS : {
  PUSH(block_desc(TAG_CSET, OPERAND()));
  NEXT;
}

OP_NULL_COPY : {
  Descriptor top = TOP();
  PUSH(null_desc());
  PUSH(top);
  NEXT;
}

OP_FAIL : goto fail;

OP_EXPR_RETURN : {
  expr_return_value = TOP();
  vm.gen_frame = arena_at<ExprFrame>(vm.expr_frame)->saved_gen_frame;
  goto expr_return_depth_test;
}
expr_return_depth_test : {
  auto* ef = arena_at<ExprFrame>(vm.expr_frame);
  if (ef->depth < vm.interp_depth) {
    --vm.interp_depth;
    SAVE();
    return SIG_EXPR_RETURN;
  }
  sp = vm.expr_frame - 4;
  vm.expr_frame = ef->saved_expr_frame;
  PUSH(expr_return_value);
  NEXT;
}

OP_EXPR_SUSPEND : {
  Descriptor value = TOP();
  Addr g = sp + 4;
  Addr e = vm.expr_frame;
  auto* ef = arena_at<ExprFrame>(e);
  *arena_at<GenFrame>(g) = {GEN_EXPR, e, vm.gen_frame, ipc, 0, 0};
  vm.gen_frame = g;
  sp = g + GEN_FRAME_SIZE - 4;
  SAVE();
  sp = copy_region(sp, region_start(ef->saved_gen_frame, ef->saved_expr_frame), e - 4);
  vm.expr_frame = ef->saved_expr_frame;
  PUSH(value);
  NEXT;
}

OP_FIELD_REF : {
  uint32_t field = OPERAND();
  PUSH(int_desc(static_cast<int32_t>(field)));
  call_args = sp - 20;
  vm.trace_args = call_args;
  vm.last_opcode = OP_FIELD_REF;
  SAVE();
  signal = field_ref(2, call_args);
  goto dispatch_signal;
}

OP_JUMP : {
  int32_t rel = static_cast<int32_t>(OPERAND());
  Addr target = ipc + rel;
  RESOLVE(OP_JUMP_ABS, target);
  ipc = target;
  NEXT;
}

OP_JUMP_ABS : {
  ipc = load32(ipc);
  NEXT;
}

OP_ONCE : {
  // Runs the code after it this once; from now on it is a jump over it.
  store16(ipc - 2, OP_JUMP);
  ipc += 4;
  NEXT;
}

OP_PUSH_INT : {
  PUSH(int_desc(static_cast<int32_t>(OPERAND())));
  NEXT;
}

OP_CALL : {
  int32_t n = static_cast<int32_t>(OPERAND());
  vm.last_opcode = OP_CALL;
  SAVE();
  int count = 0;
  switch (invoke_value(n, &call_args, &count)) {
    case INVOKE_CONTINUE:
      RELOAD();
      NEXT;
    case INVOKE_BUILTIN:
      signal = call_plain(arena_at<ProcBlock>(load32(call_args + 4))->entry, call_args);
      goto dispatch_signal;
    case INVOKE_BUILTIN_COUNTED:
      signal = call_counted(arena_at<ProcBlock>(load32(call_args + 4))->entry, count, call_args);
      goto dispatch_signal;
    default:
      goto fail;
  }
}

OP_KEYWORD : {
  uint32_t number = OPERAND();
  PUSH(int_desc(static_cast<int32_t>(number)));
  call_args = sp - 4;
  vm.trace_args = call_args;
  vm.last_opcode = OP_KEYWORD;
  SAVE();
  if (!keyword_routine) not_built("keywords");
  signal = keyword_routine(0, call_args);
  goto dispatch_signal;
}

OP_LIMIT_INIT : {
  call_args = sp - 4;
  vm.trace_args = call_args;
  vm.last_opcode = OP_LIMIT_INIT;
  SAVE();
  if (limit_routine(0, call_args) == SIG_FAIL) goto fail;
  RELOAD();
  goto push_frame_nofail;
}

OP_MAKE_LIST : {
  int32_t n = static_cast<int32_t>(OPERAND());
  call_args = sp - 8 * static_cast<uint32_t>(n) - 4;
  vm.trace_args = call_args;
  vm.last_opcode = OP_MAKE_LIST;
  SAVE();
  signal = make_list(n, call_args);
  goto dispatch_signal;
}

OP_LIMIT_SUSPEND : {
  Addr e = vm.expr_frame;
  auto* ef = arena_at<ExprFrame>(e);
  Addr counter = e - 8;
  int32_t left = load_int(counter + 4) - 1;
  store_int(counter + 4, left);
  if (left > 0) {
    Descriptor value = TOP();
    Addr start = region_start(ef->saved_gen_frame, ef->saved_expr_frame);
    if (vm.gen_frame == 0) vm.gen_frame = ef->saved_gen_frame;
    vm.expr_frame = ef->saved_expr_frame;
    sp -= 8;
    SAVE();
    sp = copy_region(sp, start, e - 12);
    PUSH(value);
    NEXT;
  }
  store_desc(counter, TOP());
  vm.gen_frame = ef->saved_gen_frame;
  goto limit_done_depth_test;
}
limit_done_depth_test : {
  auto* ef = arena_at<ExprFrame>(vm.expr_frame);
  if (ef->depth < vm.interp_depth) {
    --vm.interp_depth;
    SAVE();
    return SIG_LIMIT_DONE;
  }
  sp = vm.expr_frame - 4;
  vm.expr_frame = ef->saved_expr_frame;
  NEXT;
}

OP_FRAME : {
  int32_t rel = static_cast<int32_t>(OPERAND());
  Addr target = ipc + rel;
  RESOLVE(OP_FRAME_ABS, target);
  push_expr_frame(sp, target);
  NEXT;
}

OP_FRAME_ABS : {
  push_expr_frame(sp, OPERAND());
  NEXT;
}

OP_FRAME_NOFAIL : goto push_frame_nofail;
push_frame_nofail : {
  push_expr_frame(sp, 0);
  NEXT;
}

OP_PROC_FAIL : {
  vm.call_level = static_cast<uint16_t>(vm.call_level - 1);
  if (tracing()) {
    SAVE();
    trace_fail(load32(vm.arg_base + 4));
  }
  goto proc_fail_depth_test;
}
proc_fail_depth_test : {
  auto* pf = arena_at<ProcFrame>(vm.proc_frame);
  if (vm.interp_depth > pf->depth) {
    --vm.interp_depth;
    SAVE();
    return SIG_PROC_FAIL;
  }
  ipc = leave_procedure();
  goto fail;
}

OP_PUSH_NULL : {
  PUSH(null_desc());
  NEXT;
}

OP_DROP : {
  sp -= 8;
  NEXT;
}

OP_PROC_RETURN : {
  Addr slot0 = vm.arg_base;
  Addr proc = load32(slot0 + 4);
  store_desc(slot0, TOP());
  SAVE();
  if (dereference_if_local(slot0) == RC_ERROR) {
    run_error(0, nullptr);
    goto fail;
  }
  vm.call_level = static_cast<uint16_t>(vm.call_level - 1);
  if (tracing()) trace_return(proc, load_desc(slot0));
  goto proc_return_depth_test;
}
proc_return_depth_test : {
  auto* pf = arena_at<ProcFrame>(vm.proc_frame);
  if (vm.interp_depth > pf->depth) {
    --vm.interp_depth;
    SAVE();
    return SIG_PROC_RETURN;
  }
  sp = vm.arg_base + 4;
  ipc = leave_procedure();
  NEXT;
}

OP_PROC_SUSPEND : {
  SAVE();
  if (dereference_if_local(sp - 4) == RC_ERROR) {
    run_error(0, nullptr);
    goto fail;
  }
  Descriptor value = TOP();
  Addr pf_addr = vm.proc_frame;
  auto* pf = arena_at<ProcFrame>(pf_addr);
  Addr g = sp + 4;
  *arena_at<GenFrame>(g) = {GEN_PROC, vm.expr_frame, vm.gen_frame, ipc, pf_addr, vm.arg_base};
  vm.gen_frame = g;
  sp = g + GEN_PROC_FRAME_SIZE - 4;
  SAVE();
  sp = copy_region(sp, region_start(pf->saved_gen_frame, pf->saved_expr_frame), vm.arg_base - 4);
  PUSH(value);
  vm.call_level = static_cast<uint16_t>(vm.call_level - 1);
  if (tracing()) {
    SAVE();
    trace_suspend(load32(vm.arg_base + 4), value);
  }
  if (pf->scan_save) exchange_scan_environment(pf->scan_save);
  vm.expr_frame = pf->saved_expr_frame;
  ipc = pf->return_ipc;
  vm.arg_base = pf->saved_arg_base;
  vm.proc_frame = pf->saved_proc_frame;
  NEXT;
}

OP_PUSH_ONE : {
  PUSH(int_desc(1));
  NEXT;
}

OP_PUSH_MINUS_ONE : {
  PUSH(int_desc(-1));
  NEXT;
}

OP_PUSH_REAL : {
  int32_t rel = static_cast<int32_t>(OPERAND());
  Addr block = ipc + rel;
  RESOLVE(OP_PUSH_REAL_ABS, block);
  PUSH(block_desc(TAG_REAL, block));
  NEXT;
}

OP_PUSH_REAL_ABS : {
  PUSH(block_desc(TAG_REAL, OPERAND()));
  NEXT;
}

OP_COPY_TOP : {
  Descriptor top = TOP();
  PUSH(top);
  NEXT;
}

OP_PUSH_STR : {
  uint32_t len = OPERAND();
  Addr chars = vm.icode.strings + OPERAND();
  RESOLVE_N(OP_PUSH_STR_ABS, chars, 2);
  PUSH(str_desc(len, chars));
  NEXT;
}

OP_PUSH_STR_ABS : {
  uint32_t len = OPERAND();
  PUSH(str_desc(len, OPERAND()));
  NEXT;
}

OP_UNFRAME : {
  vm.gen_frame = arena_at<ExprFrame>(vm.expr_frame)->saved_gen_frame;
  sp = vm.expr_frame - 4;
  goto unframe_depth_test;
}
unframe_depth_test : {
  auto* ef = arena_at<ExprFrame>(vm.expr_frame);
  if (ef->depth < vm.interp_depth) {
    --vm.interp_depth;
    SAVE();
    return SIG_UNFRAME;
  }
  vm.expr_frame = ef->saved_expr_frame;
  NEXT;
}

OP_ARG_VAR : {
  uint32_t n = OPERAND() & 0xFFFF;
  PUSH(var_desc(vm.arg_base + 8 + 8 * n));
  NEXT;
}

OP_STATIC_VAR : {
  Addr var = vm.icode.statics + 8 * (OPERAND() & 0xFFFF);
  RESOLVE(OP_STATIC_VAR_ABS, var);
  PUSH(var_desc(var));
  NEXT;
}

OP_LOCAL_VAR : {
  uint32_t n = OPERAND() & 0xFFFF;
  PUSH(var_desc(vm.proc_frame + sizeof(ProcFrame) + 8 * n));
  NEXT;
}

OP_GLOBAL_VAR : {
  Addr var = vm.icode.globals + 8 * (OPERAND() & 0xFFFF);
  RESOLVE(OP_GLOBAL_VAR_ABS, var);
  PUSH(var_desc(var));
  NEXT;
}

OP_GLOBAL_VAR_ABS:
OP_STATIC_VAR_ABS : {
  PUSH(var_desc(OPERAND()));
  NEXT;
}

OP_HALT : {
  if (--vm.interp_depth != 0) system_error("Interpreter termination with inactive generators!");
  SAVE();
  return 0;
}

  // Every opcode of the table has a case above; the rest end up here.
unknown_opcode:
  SAVE();
  unimplemented(opcode);

  // The signal dispatcher: after generator operators, built-in calls and the
  // routines the loop calls directly.
dispatch_signal:
  RELOAD();
  switch (signal) {
    case SIG_FAIL:
      goto fail;
    case SIG_PROC_RETURN:
      goto proc_return_depth_test;
    case SIG_UNFRAME:
      goto unframe_depth_test;
    case SIG_PROC_FAIL:
      goto proc_fail_depth_test;
    case SIG_LIMIT_DONE:
      goto limit_done_depth_test;
    case SIG_EXPR_RETURN:
      goto expr_return_depth_test;
    default:
      sp = call_args + 4;
      NEXT;
  }

  // The failure routine: resume the latest generator of the current
  // expression, or leave the expression at its failure address.
fail:
  for (;;) {
    Addr g = vm.gen_frame;
    if (g == 0) {
      Addr e = vm.expr_frame;
      if (e == 0) system_error("failure outside every expression frame");
      auto* ef = arena_at<ExprFrame>(e);
      ipc = ef->failure_ipc;
      vm.gen_frame = ef->saved_gen_frame;
      sp = e - 4;
      vm.expr_frame = ef->saved_expr_frame;
      if (ipc != 0) NEXT;
      continue;
    }
    GenFrame frame = *arena_at<GenFrame>(g);
    if (frame.kind == GEN_PROC) {
      vm.arg_base = frame.saved_arg_base;
      if (tracing()) {
        vm.ipc = ipc;
        trace_resume(load32(vm.arg_base + 4));
      }
    }
    ipc = frame.resume_ipc;
    vm.expr_frame = frame.saved_expr_frame;
    vm.gen_frame = frame.saved_gen_frame;
    sp = g - 4;
    switch (frame.kind) {
      case GEN_BUILTIN:
        --vm.interp_depth;
        SAVE();
        return SIG_RESUME;
      case GEN_PROC: {
        vm.proc_frame = frame.saved_proc_frame;
        Addr scan_save = arena_at<ProcFrame>(vm.proc_frame)->scan_save;
        if (scan_save) exchange_scan_environment(scan_save);
        vm.call_level = static_cast<uint16_t>(vm.call_level + 1);
        NEXT;
      }
      case GEN_EXPR:
        continue;
      default:
        system_error("invalid generator frame");
    }
  }
}
