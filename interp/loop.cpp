// The instruction loop.
//
// The registers live in locals while instructions run: `ipc`, `sp` (the
// stack top), `efp` (expr_frame), `gfp` (gen_frame) and `pfp` (proc_frame).
// SAVE() writes the first four back before every call out of the loop and
// RELOAD() reads them all again afterwards, because the callee may have
// moved them: a suspended built-in runs a nested call of this loop, and an
// unwinding signal hands an outer level the registers as the inner level left
// them. `pfp` changes only at calls, returns, suspensions and resumptions,
// and is written through to `vm` right away, so that a report made at any
// moment (the fault handler's included) sees the current procedure. `abp`
// (arg_base) and `depth` (interp_depth) are no locals but the fields of `vm`
// themselves: a copy would only take one more register or stack slot, and
// every change of them is written through anyway.
//
// The arena is reached through `mem`, a local copy of its base (see
// loop_memory.h). Dispatch is a computed goto over the opcode; every
// instruction ends with NEXT, which fetches and dispatches the next one.
#include "interp/interp.h"

#include <cstdio>

#include "interp/errors.h"
#include "interp/fast_ops.h"
#include "interp/fused_handlers.h"
#include "interp/invoke.h"
#include "interp/loop_memory.h"
#include "interp/machine_stack.h"
#include "interp/opcodes.h"
#include "interp/routines.h"
#include "interp/stack_ops.h"
#include "interp/step_budget.h"
#include "interp/trace.h"
#include "operators/coexpr.h"
#include "operators/coswitch.h"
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

// Dereferences the trapped variable in `slot` in place. False when that
// fails, with the error recorded. Out of line, so that the loop's own
// descriptors never need an address.
[[gnu::noinline]] bool deref_trapped(Addr slot) {
  Descriptor d = load_desc(slot);
  if (!deref_simple_substring(&d) && deref(&d) == RC_ERROR) return false;
  store_desc(slot, d);
  return true;
}

// Dereferences the operands that `mask` marks (bit i: slot i). False when
// one fails, with the error recorded. A variable's tag has the two highest
// flags set, so it is one when its word is at least those two: one
// comparison with the word in memory skips a value.
inline bool deref_operands(const ArenaView& mem, Addr args, uint32_t mask, int count) {
  static_assert((FLAG_NOTSTR | FLAG_VAR) == 0xC0000000u);
  for (int i = 1; i <= count; ++i) {
    if (!(mask & (1u << i))) continue;
    const Addr slot = arg_slot(args, i);
    if (mem.word(slot) < (FLAG_NOTSTR | FLAG_VAR)) continue;
    const Descriptor d = mem.desc(slot);
    if (!is_plain_variable(d)) {
      if (!deref_trapped(slot)) return false;
      continue;
    }
    mem.set_desc(slot, mem.desc(d.val));
  }
  return true;
}

// The state of a `toby` over integers that the loop runs itself between its
// suspensions (see OP_RANGE).
struct RangeLevel {
  int32_t i, last, k;  // the latest value, the last one, the step
  Addr args;           // the operator's argument array
  Addr start;          // the first word of the region its suspensions copy
  uint32_t bytes;      // and its length
  // The resumption of `every v := i to j do ...` once met (`resume` 0: not
  // yet): its resume address, the eight bytes of code there (assign, drop,
  // frame_nofail and the first opcode of the body), compared again on each
  // use, and the handler of that opcode, past the check of the mark for a
  // fused test of x op k1 against k2 (a mark stays once written).
  Addr resume = 0;
  uint64_t code = 0;
  void* body_handler = nullptr;
  // Where the body's frame lies while the resumption is kept (0: not kept),
  // just above the generator frame, and its words then: failure address and
  // saved expression frame, saved generator frame and depth.
  Addr body_frame = 0;
  uint64_t body_frame_words[2] = {0, 0};

  // The generator frame of its suspensions, just above the operands.
  Addr gen_frame() const { return args + 32; }
  // Steps to the next value; false when there is none.
  bool advance() {
    if (i == last) return false;
    i += k;
    return true;
  }
};
// The last value from `i` to `j` by `k` when there is at least one (`k` is
// not 0, `i` not beyond `j`): computed wide, it lies between the two, so no
// step up to it overflows.
inline int32_t range_last(int32_t i, int32_t j, int32_t k) {
  const int64_t steps = (int64_t{j} - i) / k;
  return static_cast<int32_t>(i + steps * k);
}
// The eight bytes of code at `at`.
inline uint64_t code_at(const ArenaView& mem, Addr at) {
  uint64_t bytes;
  std::memcpy(&bytes, mem.at<uint8_t>(at), 8);
  return bytes;
}
// How many such ranges one call of the loop runs nested; further ones call
// the routine.
constexpr int RANGE_LEVELS = 16;

// The dispatch table: the handlers of the opcodes below FUSED_LIMIT
// (unknown_opcode for the numbers that are none), unknown_opcode once more,
// and for each value an opcode word can hold its slot among them: itself
// below FUSED_LIMIT, else the last. Any word found at `ipc` thus reaches a
// handler without a bounds test. The slots are fixed when the program is
// compiled, and code with valid opcodes touches only their first page:
// start-up writes only the handlers.
constexpr uint32_t DISPATCH_HANDLERS = FUSED_LIMIT + 1;
struct DispatchTable {
  void* handler[DISPATCH_HANDLERS];
  uint16_t slot[1u << 16];
};
constexpr DispatchTable make_dispatch_table() {
  DispatchTable t{};
  for (uint32_t word = 0; word < (1u << 16); ++word)
    t.slot[word] = static_cast<uint16_t>(word < FUSED_LIMIT ? word : FUSED_LIMIT);
  return t;
}
constinit DispatchTable dispatch_table = make_dispatch_table();

// Field offsets of the frame markers, for reading them through the view.
constexpr Addr EF_FAILURE_IPC = offsetof(ExprFrame, failure_ipc);
constexpr Addr EF_SAVED_EXPR = offsetof(ExprFrame, saved_expr_frame);
constexpr Addr EF_SAVED_GEN = offsetof(ExprFrame, saved_gen_frame);
constexpr Addr EF_DEPTH = offsetof(ExprFrame, depth);
}  // namespace

int interp(int kind, Addr args) {
  auto& dispatch = dispatch_table.handler;
  static void* fused_test_of_checked[FUSED_TEST_OF_COUNT];
  if (__builtin_expect(dispatch[0] == nullptr, 0)) {
    for (void*& target : dispatch) target = &&unknown_opcode;
#define OPCODE(code, name, operands, twin) dispatch[code] = &&name;
#include "interp/opcodes.def"
    FUSED_DISPATCH_ENTRIES
    fused_mark_table_init();
  }

  const ArenaView mem{arena_base};
  Addr ipc, sp, efp, gfp, pfp;
  Addr& abp = vm.arg_base;
  int32_t& depth = vm.interp_depth;
  // The end of the running co-expression's stack, which stays the same while
  // this call of the loop runs (it runs only while its co-expression does).
  const uint64_t stack_room_end = stack_end();
  int signal = 0;
  Addr call_args = 0;  // argument array of the latest routine call
  // The context that an ordinary co-expression transfer resumes, and whether
  // the transfer is an activation (else a result).
  MachineContext* transfer_next = nullptr;
  bool transfer_from_activation = false;
  uint32_t opcode;
  // The ranges, after an entry whose generator frame is no frame at all, so
  // that range_end[-1] can always be compared with a frame.
  RangeLevel range_stack[RANGE_LEVELS + 1];
  range_stack[0].args = 0u - 32;
  RangeLevel* const ranges = range_stack + 1;
  RangeLevel* range_end = ranges;  // just past the innermost range

#define SAVE() (vm.ipc = ipc, vm.stack_top = sp, vm.expr_frame = efp, vm.gen_frame = gfp)
#define RELOAD()                                                                                 \
  (ipc = vm.ipc, sp = vm.stack_top, efp = vm.expr_frame, gfp = vm.gen_frame, pfp = vm.proc_frame)
// The current procedure changes: `pfp` written through, and `abp`.
#define SET_PROC_FRAME(frame) (pfp = vm.proc_frame = (frame))
#define SET_ARG_BASE(base) (abp = (base))
// Leaves this level of the loop with an unwinding or resumption signal: to
// the routine that suspended, or to the innermost range this call runs.
#define LEAVE(sig)               \
  do {                           \
    --depth;                     \
    SAVE();                      \
    if (range_end != ranges) {   \
      signal = (sig);            \
      goto range_resumed;        \
    }                            \
    return (sig);                \
  } while (0)
#define PUSH(d) (mem.set_desc(sp + 4, (d)), sp += 8)
#define TOP() mem.desc(sp - 4)
#define OPERAND() (ipc += 4, mem.word(ipc - 4))
// Whether the argument array of an instruction with `n` operands on the
// stack would start below the stack (a count so large that 8n wraps round
// is left to the instruction).
#define OPERANDS_BELOW_STACK(n) \
  (static_cast<uint32_t>(n) < (1u << 29) && sp - stack_start() < 8 * static_cast<uint32_t>(n) + 4)
// Jumps to the handler of the opcode word `op`.
#define DISPATCH(op) goto* dispatch[dispatch_table.slot[op]]
#define NEXT                                                        \
  do {                                                              \
    COUNT_STEP();                                                   \
    const uint32_t next_ = mem.half(ipc);                           \
    ipc += 2;                                                       \
    DISPATCH(next_);                                                \
  } while (0)
// Goes straight to the handler at `label` when the next instruction is `op`,
// one of the most frequent successors of the instruction just executed: a
// direct jump where NEXT would dispatch through the table.
#define FOLLOW(op, label)                 \
  do {                                    \
    if (mem.half(ipc) == (op)) {          \
      COUNT_STEP();                       \
      ipc += 2;                           \
      goto label;                         \
    }                                     \
  } while (0)
// Rewrites the instruction whose last operand ends at `ipc` into its absolute
// twin: the operand becomes `abs`, the opcode (`operands` operands back)
// becomes `twin`.
#define RESOLVE_N(twin, abs, operands) (mem.set_word(ipc - 4, (abs)), mem.set_half(ipc - 2 - 4 * (operands), (twin)))
#define RESOLVE(twin, abs) RESOLVE_N(twin, abs, 1)
// Pushes an expression frame with the given failure address and makes it
// the current one.
#define PUSH_EXPR_FRAME(failure)                                   \
  do {                                                             \
    const Addr f_ = sp + 4;                                        \
    *mem.at<ExprFrame>(f_) = {(failure), efp, gfp, depth};         \
    efp = f_;                                                      \
    gfp = 0;                                                       \
    sp = f_ + sizeof(ExprFrame) - 4;                               \
  } while (0)
// Suspends the result in slot 0 of the argument array `a`: pushes a
// GEN_BUILTIN generator frame and a copy of the current expression's values
// from `start` up to that slot.
#define SUSPEND_RESULT_FROM(a, start)                             \
  do {                                                            \
    const Addr g_ = sp + 4;                                       \
    const Addr start_ = (start);                                  \
    *mem.at<GenFrame>(g_) = {GEN_BUILTIN, efp, gfp, ipc, 0, 0};   \
    sp = g_ + GEN_FRAME_SIZE - 4;                                 \
    sp = copy_region(mem, sp, start_, (a) + 4);                   \
    gfp = g_;                                                     \
  } while (0)
#define SUSPEND_RESULT(a) SUSPEND_RESULT_FROM(a, region_start(gfp, efp))
// Whether &trace is set, read through the loop's view of the arena.
#define CALL_TRACING() (mem.at<KeywordVarBlock>(sdata.kw_trace)->value.val != 0)
// The callee in slot 0 of the argument array at `args`, dereferenced in
// place when it is a plain variable: its block goes to `block`, and anything
// but a procedure to general_call. Read by its words: the block address is
// all that is kept.
#define CALL_CALLEE(args, block)                                  \
  do {                                                            \
    Addr callee_ = mem.word((args) + 4);                          \
    if (is_plain_variable(Descriptor{mem.word(args), 0})) {       \
      const Descriptor value_ = mem.desc(callee_);                \
      mem.set_desc((args), value_);                               \
      callee_ = value_.val;                                       \
    }                                                             \
    if (mem.word(args) != TAG_PROC) goto general_call;            \
    (block) = mem.at<ProcBlock>(callee_);                         \
  } while (0)
// The call of a procedure with `locals` locals and its entry at `entry`,
// with its `nargs` arguments at `args` dereferenced: its frame and locals,
// when they fit and nothing is traced (else `unusual`). A negative count of
// locals fails the stack test.
#define CALL_PROCEDURE(args, nargs, locals, entry, unusual)                                        \
  do {                                                                                             \
    const int32_t locals_ = (locals);                                                              \
    /* The stack test in one comparison while the frame and its locals end                       \
       well before the end of the running co-expression's stack (which passes                    \
       the main stack's test and leaves room for the frame in any stack);                        \
       procedure_frame_fits otherwise. */                                                        \
    if (uint64_t{sp} + 8ull * static_cast<uint32_t>(locals_) + STACK_MARGIN > stack_room_end &&   \
        !procedure_frame_fits(sp, locals_))                                                        \
      goto unusual;                                                                                \
    if (CALL_TRACING()) goto unusual;                                                              \
    const Addr frame_ = sp + 4;                                                                    \
    *mem.at<ProcFrame>(frame_) = {(nargs), pfp, efp, gfp, abp, ipc, depth, 0};                     \
    sp = frame_ + sizeof(ProcFrame) - 4;                                                           \
    SET_ARG_BASE(args);                                                                            \
    SET_PROC_FRAME(frame_);                                                                        \
    ipc = (entry);                                                                                 \
    efp = 0;                                                                                       \
    gfp = 0;                                                                                       \
    /* (The test of no locals first lays the commoner case out straight:                       \
       without it the loop costs fib 2 M instructions.) */                                       \
    if (locals_ != 0)                                                                              \
      for (int32_t i_ = 0; i_ < locals_; ++i_) PUSH(null_desc());                                  \
    vm.call_level = static_cast<uint16_t>(vm.call_level + 1);                                      \
    FOLLOW(OP_FRAME_ABS, frame_abs);                                                               \
    NEXT;                                                                                          \
  } while (0)
// Restores the caller's registers from the current procedure frame, word by
// word (a copy of the whole frame would go through memory).
#define LEAVE_PROCEDURE()                                \
  do {                                                   \
    const ProcFrame* pf_ = mem.at<ProcFrame>(pfp);       \
    efp = pf_->saved_expr_frame;                         \
    gfp = pf_->saved_gen_frame;                          \
    ipc = pf_->return_ipc;                               \
    SET_ARG_BASE(pf_->saved_arg_base);                   \
    SET_PROC_FRAME(pf_->saved_proc_frame);               \
  } while (0)

  // A program starts: no sequence of its code has been fused yet.
  if (kind == 0 && vm.interp_depth == 0 && vm.current_coexpr.val == vm.main_coexpr.val) fused_code_reset();
  ++depth;
  if (depth > 1) check_machine_stack();
  RELOAD();
  if (kind == GEN_BUILTIN) SUSPEND_RESULT(args);

  NEXT;

  // Operators: the argument array is slot 0 (below the operands) and the
  // operands, plus a null workspace slot for six of them. Integer
  // arithmetic and comparison, and assignment to a plain variable, are done
  // here; everything else (other types, errors, trapped variables) goes to
  // the operator's routine. The registers the routine may need are written
  // back only when it is called.
#define OPERATOR(code, name, symbol, arity, deref_mask, generator, workspace, routine)         \
  name : {                                                                                     \
    if (workspace) PUSH(null_desc());                                                          \
    const Addr operator_args = sp - 8 * ((arity) + (workspace)) - 4;                           \
    OPERATOR_ENTRY(code, operator_args);                                                       \
    if ((deref_mask) && !deref_operands(mem, operator_args, deref_mask, arity)) {              \
      run_error(0, nullptr);                                                                   \
      goto fail;                                                                               \
    }                                                                                          \
    if constexpr (has_integer_arithmetic(code)) {                                              \
      const Descriptor x = mem.desc(operator_args + 8), y = mem.desc(operator_args + 16);      \
      int32_t result;                                                                          \
      if (x.tag == TAG_INTEGER && y.tag == TAG_INTEGER &&                                      \
          integer_arithmetic<code>(int_val(x), int_val(y), &result)) {                         \
        mem.set_desc(operator_args, int_desc(result));                                         \
        sp = operator_args + 4;                                                                \
        FOLLOW(OP_ASSIGN, OP_ASSIGN);                                                          \
        if constexpr (code == OP_ADD) FOLLOW(OP_PROC_RETURN, return_value);                    \
        NEXT;                                                                                  \
      }                                                                                        \
    }                                                                                          \
    if constexpr (is_numeric_comparison(code)) {                                               \
      const Descriptor x = mem.desc(operator_args + 8), y = mem.desc(operator_args + 16);      \
      if (x.tag == TAG_INTEGER && y.tag == TAG_INTEGER) {                                      \
        if (!integer_relation<code>(int_val(x), int_val(y))) goto fail;                        \
        mem.set_desc(operator_args, y);                                                        \
        sp = operator_args + 4;                                                                \
        FOLLOW(OP_UNFRAME, unframe);                                                           \
        NEXT;                                                                                  \
      }                                                                                        \
    }                                                                                          \
    if constexpr (code == OP_ASSIGN) {                                                         \
      const Descriptor var = mem.desc(operator_args + 8);                                      \
      if (is_plain_variable(var)) {                                                            \
        mem.set_desc(operator_args, var);                                                      \
        mem.set_desc(var.val, mem.desc(operator_args + 16));                                   \
        sp = operator_args + 4;                                                                \
        FOLLOW(OP_UNFRAME, unframe);                                                           \
        NEXT;                                                                                  \
      }                                                                                        \
    }                                                                                          \
    if constexpr (code == OP_RANGE) {                                                          \
      const Descriptor i = mem.desc(operator_args + 8), j = mem.desc(operator_args + 16);      \
      const Descriptor k = mem.desc(operator_args + 24);                                       \
      if (i.tag == TAG_INTEGER && j.tag == TAG_INTEGER && k.tag == TAG_INTEGER && k.val != 0 &&  \
          range_end != ranges + RANGE_LEVELS) {                                                \
        if (int_val(k) > 0 ? int_val(i) > int_val(j) : int_val(i) < int_val(j)) goto fail;     \
        const Addr start = region_start(gfp, efp);                                             \
        *range_end++ = {int_val(i),    range_last(int_val(i), int_val(j), int_val(k)),         \
                        int_val(k),    operator_args,                                          \
                        start,         region_bytes(start, operator_args + 4)};                \
        mem.set_desc(operator_args, i);                                                        \
        call_args = operator_args;                                                             \
        goto range_suspend;                                                                    \
      }                                                                                        \
    }                                                                                          \
    vm.expr_frame = efp;                                                                       \
    vm.gen_frame = gfp;                                                                        \
    call_args = operator_args;                                                                 \
    signal = operator_table[code](call_args);                                                  \
    if (generator) goto dispatch_signal;                                                       \
    if (signal == SIG_FAIL) goto fail;                                                         \
    sp = call_args + 4;                                                                        \
    NEXT;                                                                                      \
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
  const Descriptor outer = mem.desc(efp - 8);
  PUSH(null_desc());
  PUSH(outer);
  NEXT;
}

OP_SET_FAILURE : {
  const int32_t rel = static_cast<int32_t>(OPERAND());
  mem.set_word(efp + EF_FAILURE_IPC, ipc + rel);
  NEXT;
}

OP_ACTIVATE : {
  SAVE();
  transfer_next = ready_activation();
  if (transfer_next != nullptr) {
    transfer_from_activation = true;
    goto transfer_switch;
  }
  const bool produced = coexpr_activate();
  RELOAD();
  if (!produced) goto fail;
  goto activation_produced;
}
activation_produced : {
  sp -= 8;
  if (mem.half(ipc) == OP_ASSIGN) {
    // The result goes to a plain variable, as the assignment's handler would
    // assign it; anything else is left to that handler.
    COUNT_STEP();
    ipc += 2;
    const Addr a = sp - 20;
    const Descriptor var = mem.desc(a + 8), value = mem.desc(a + 16);
    OPERATOR_ENTRY(OP_ASSIGN, a);
    if (!is_plain_variable(var) || is_variable(value)) goto OP_ASSIGN;
    mem.set_desc(a, var);
    mem.set_desc(var.val, value);
    sp = a + 4;
    FOLLOW(OP_UNFRAME, unframe);
  }
  NEXT;
}

OP_CO_RESULT : {
  SAVE();
  transfer_next = ready_result();
  if (transfer_next != nullptr) {
    transfer_from_activation = false;
    goto transfer_switch;
  }
  if (!coexpr_result()) {
    // Nothing has switched: the frames are those just saved.
    efp = vm.expr_frame;
    gfp = vm.gen_frame;
    goto fail;
  }
  RELOAD();
  NEXT;
}

  // The context switch of both ordinary transfers. The switch returns to
  // where the other co-expression called it; from this one call, that is the
  // return address the processor predicts. When control comes back, this
  // co-expression has been activated again (after a result), or the
  // activation it made has produced or failed.
transfer_switch:
  // Hides the flag's value, for which the compiler would give each transfer
  // a copy of the call.
  asm("" : "+r"(transfer_from_activation));
  resume_context(transfer_next);
  RELOAD();
  if (!transfer_from_activation) NEXT;
  if (activation_failed()) goto fail;
  goto activation_produced;

OP_CO_FAIL : {
  SAVE();
  coexpr_fail();
  RELOAD();
  NEXT;
}

OP_CREATE : {
  const int32_t rel = static_cast<int32_t>(OPERAND());
  PUSH(null_desc());
  call_args = sp - 4;
  vm.trace_args = call_args;
  vm.last_opcode = OP_CREATE;
  SAVE();
  signal = create_coexpr(ipc + rel, call_args);
  goto dispatch_signal;
}

OP_PUSH_CSET : {
  const int32_t rel = static_cast<int32_t>(OPERAND());
  const Addr block = ipc + rel;
  RESOLVE(OP_PUSH_CSET_ABS, block);
  PUSH(block_desc(TAG_CSET, block));
  NEXT;
}

OP_PUSH_CSET_ABS : {
  PUSH(block_desc(TAG_CSET, OPERAND()));
  NEXT;
}

OP_NULL_COPY : {
  const Descriptor top = TOP();
  PUSH(null_desc());
  PUSH(top);
  NEXT;
}

OP_FAIL : goto fail;

OP_EXPR_RETURN : {
  expr_return_value = TOP();
  gfp = mem.word(efp + EF_SAVED_GEN);
  goto expr_return_depth_test;
}
expr_return_depth_test : {
  if (static_cast<int32_t>(mem.word(efp + EF_DEPTH)) < depth) LEAVE(SIG_EXPR_RETURN);
  sp = efp - 4;
  efp = mem.word(efp + EF_SAVED_EXPR);
  PUSH(expr_return_value);
  NEXT;
}

OP_EXPR_SUSPEND : {
  const Descriptor value = TOP();
  const Addr g = sp + 4;
  const Addr e = efp;
  const ExprFrame ef = *mem.at<ExprFrame>(e);
  *mem.at<GenFrame>(g) = {GEN_EXPR, e, gfp, ipc, 0, 0};
  gfp = g;
  sp = g + GEN_FRAME_SIZE - 4;
  vm.ipc = ipc;
  vm.stack_top = sp;
  sp = copy_region(mem, sp, region_start(ef.saved_gen_frame, ef.saved_expr_frame), e - 4);
  efp = ef.saved_expr_frame;
  PUSH(value);
  NEXT;
}

OP_FIELD_REF : {
  const uint32_t field = OPERAND();
  PUSH(int_desc(static_cast<int32_t>(field)));
  call_args = sp - 20;
  vm.trace_args = call_args;
  vm.last_opcode = OP_FIELD_REF;
  vm.ipc = ipc;
  vm.stack_top = sp;
  // A record, or a plain variable holding one, with the field: the field's
  // variable is made here. Anything else (and every error) is field_ref's.
  Descriptor record = mem.desc(call_args + 8);
  if (is_plain_variable(record)) {
    record = mem.desc(record.val);
    mem.set_desc(call_args + 8, record);
  }
  if (record.tag == TAG_RECORD) {
    const Addr constructor = mem.at<RecordBlock>(record.val)->constructor.val;
    const int32_t k = field_index(static_cast<int32_t>(field), mem.at<ProcBlock>(constructor)->static_count,
                                  field_count(constructor));
    if (k >= 0) {
      const uint32_t index = static_cast<uint32_t>(k);
      mem.set_desc(call_args,
                   var_desc(record.val + offsetof(RecordBlock, fields) + 8 * index, record_field_offset(index)));
      sp = call_args + 4;
      NEXT;
    }
  }
  SAVE();
  signal = field_ref(2, call_args);
  goto dispatch_signal;
}

OP_JUMP : {
  const int32_t rel = static_cast<int32_t>(OPERAND());
  const Addr target = ipc + rel;
  RESOLVE(OP_JUMP_ABS, target);
  ipc = target;
  NEXT;
}

OP_JUMP_ABS:
jump_abs : {
  ipc = mem.word(ipc);
  NEXT;
}

OP_ONCE : {
  // Runs the code after it this once; from now on it is a jump over it.
  mem.set_half(ipc - 2, OP_JUMP);
  ipc += 4;
  NEXT;
}

OP_PUSH_INT:
push_int : {
  PUSH(int_desc(static_cast<int32_t>(OPERAND())));
  if (is_fusing_operator(mem.half(ipc))) fuse_after_push_constant(ipc - 6);
  NEXT;
}

OP_CALL : {
  const int32_t n = static_cast<int32_t>(OPERAND());
  vm.last_opcode = OP_CALL;
  // A report made before the next call out of the loop (a guard-page fault
  // in the callee, say) reads ipc and stack_top; the frame registers are
  // written back only on the paths that call out.
  vm.ipc = ipc;
  vm.stack_top = sp;
  // A procedure called with as many arguments as it has parameters, none
  // of them a trapped variable, while nothing is traced: the frame is built
  // here, as invoke_value would build it. A built-in taking that many or
  // any number of arguments is called here too. Anything else goes to
  // invoke_value, which repeats the dereferencing done so far to no effect.
  // So does a count so large that 8n wraps round.
  if (static_cast<uint32_t>(n) >= (1u << 29)) goto general_call;
  if (__builtin_expect(OPERANDS_BELOW_STACK(n), 0)) goto operands_below_stack;
  const Addr frame_args = sp - 8 * static_cast<uint32_t>(n) - 4;
  vm.trace_nargs = n;
  vm.trace_args = frame_args;
  const ProcBlock* block;
  CALL_CALLEE(frame_args, block);
  const int32_t dynamic_count = block->dynamic_count;
  const int32_t params = static_cast<int16_t>(block->param_count & 0xFFFF);
  if (params != n && !(params == -1 && dynamic_count < 0)) goto general_call;
  Descriptor* const slots = mem.at<Descriptor>(frame_args);
  for (int32_t i = 1; i <= n; ++i) {
    const Descriptor d = slots[i];
    if (!is_variable(d)) continue;
    if (!is_plain_variable(d)) goto general_call;
    slots[i] = mem.desc(d.val);
  }
  if (dynamic_count < 0) {
    // A built-in function or record constructor: called with its
    // arguments as they are.
    vm.expr_frame = efp;
    vm.gen_frame = gfp;
    call_args = frame_args;
    const uint32_t entry = block->entry;
    if (params == -1 || dynamic_count == DYNAMIC_RECORD)
      signal = call_counted(entry, n, call_args);
    else
      signal = call_plain(entry, call_args);
    goto dispatch_signal;
  }
  CALL_PROCEDURE(frame_args, n, dynamic_count, block->entry, general_call);
}
// A call of one argument, an integer that a fused x op k has just stored
// (`ipc` after the call's opcode): a procedure of one parameter takes it as
// it is. The call's own handler makes any other.
call_of_integer : {
  ipc += 4;
  vm.last_opcode = OP_CALL;
  vm.ipc = ipc;
  vm.stack_top = sp;
  const Addr frame_args = sp - 12;
  vm.trace_nargs = 1;
  vm.trace_args = frame_args;
  const ProcBlock* block;
  CALL_CALLEE(frame_args, block);
  if (static_cast<int16_t>(block->param_count & 0xFFFF) != 1) goto call_of_integer_unusual;
  // A built-in (whose count of locals is negative) fails the stack test.
  CALL_PROCEDURE(frame_args, 1, block->dynamic_count, block->entry, call_of_integer_unusual);
}
// The call's own handler, for a built-in, another count of parameters, a
// stack without room or tracing.
call_of_integer_unusual:
  ipc -= 4;
  goto OP_CALL;

// Any other call, by invoke_value (`ipc` after the call's operand, whose
// stores for a report are made).
general_call : {
  const int32_t n = static_cast<int32_t>(mem.word(ipc - 4));
  vm.expr_frame = efp;
  vm.gen_frame = gfp;
  // (Out parameters of their own: a register variable of the loop whose
  // address is taken would live in memory everywhere.)
  Addr invoked_args = 0;
  int count = 0;
  switch (invoke_value(n, &invoked_args, &count)) {
    case INVOKE_CONTINUE:
      RELOAD();
      NEXT;
    case INVOKE_BUILTIN:
      call_args = invoked_args;
      signal = call_plain(arena_at<ProcBlock>(load32(call_args + 4))->entry, call_args);
      goto dispatch_signal;
    case INVOKE_BUILTIN_COUNTED:
      call_args = invoked_args;
      signal = call_counted(arena_at<ProcBlock>(load32(call_args + 4))->entry, count, call_args);
      goto dispatch_signal;
    default:
      goto fail;
  }
}

OP_KEYWORD : {
  const uint32_t number = OPERAND();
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
  const int32_t n = static_cast<int32_t>(OPERAND());
  if (OPERANDS_BELOW_STACK(n)) goto operands_below_stack;
  call_args = sp - 8 * static_cast<uint32_t>(n) - 4;
  vm.trace_args = call_args;
  vm.last_opcode = OP_MAKE_LIST;
  SAVE();
  signal = make_list(n, call_args);
  goto dispatch_signal;
}

OP_LIMIT_SUSPEND : {
  const Addr e = efp;
  const ExprFrame ef = *mem.at<ExprFrame>(e);
  const Addr counter = e - 8;
  const int32_t left = static_cast<int32_t>(mem.word(counter + 4)) - 1;
  mem.set_word(counter + 4, static_cast<uint32_t>(left));
  if (left > 0) {
    const Descriptor value = TOP();
    const Addr start = region_start(ef.saved_gen_frame, ef.saved_expr_frame);
    if (gfp == 0) gfp = ef.saved_gen_frame;
    efp = ef.saved_expr_frame;
    sp -= 8;
    vm.ipc = ipc;
    vm.stack_top = sp;
    sp = copy_region(mem, sp, start, e - 12);
    PUSH(value);
    NEXT;
  }
  mem.set_desc(counter, TOP());
  gfp = ef.saved_gen_frame;
  goto limit_done_depth_test;
}
limit_done_depth_test : {
  if (static_cast<int32_t>(mem.word(efp + EF_DEPTH)) < depth) LEAVE(SIG_LIMIT_DONE);
  sp = efp - 4;
  efp = mem.word(efp + EF_SAVED_EXPR);
  NEXT;
}

OP_FRAME : {
  const int32_t rel = static_cast<int32_t>(OPERAND());
  const Addr target = ipc + rel;
  RESOLVE(OP_FRAME_ABS, target);
  fuse_after_frame(ipc - 6);
  PUSH_EXPR_FRAME(target);
  NEXT;
}

OP_FRAME_ABS:
frame_abs : {
  const Addr target = OPERAND();
  PUSH_EXPR_FRAME(target);
  FOLLOW(OP_PUSH_NULL, push_null);
  if (mem.half(ipc) == OP_ARG_VAR && mem.half(ipc + 6) == OP_PROC_RETURN) goto return_argument;
  NEXT;
}
// The result of a return of the argument variable `var` that arg_var has
// pushed: its value when it lies in the current co-expression at or below the
// stack top (the stack-local test), else the variable.
#define STORE_RETURNED_ARGUMENT(var)                \
  do {                                              \
    const Addr var_ = (var);                        \
    if (var_ >= vm.current_coexpr.val && var_ <= sp) \
      mem.set_desc(abp, mem.desc(var_));            \
    else                                            \
      mem.set_desc(abp, var_desc(var_));            \
  } while (0)
// `return x` of an argument x (frame, arg_var, proc_return) while nothing is
// traced: the stores of arg_var, and proc_return's work on a result that is
// known to be a plain variable.
return_argument : {
  if (CALL_TRACING()) NEXT;
  COUNT_STEP();
  COUNT_STEP();
  const Addr var = abp + 8 + 8 * (mem.word(ipc + 2) & 0xFFFF);
  ipc += 8;
  PUSH(var_desc(var));
  STORE_RETURNED_ARGUMENT(var);
  goto return_stored;
}
// The same after a fused test that has succeeded (`ipc` after the frame's
// opcode), while nothing is traced: the frame and the variable's push are
// left out. They would end above the stack top that the return leaves, and
// nothing between can read them: the return calls out of the loop for
// nothing, none of its stores can fault (the test's room check covers
// them), and what it writes back for a report (`ipc`, `stack_top`) is what
// the unfused instructions write. When tracing, the frame's own handler.
return_argument_after_test : {
  if (CALL_TRACING()) goto frame_abs;
  COUNT_STEPS(2);
  const Addr var = abp + 8 + 8 * (mem.word(ipc + 6) & 0xFFFF);
  ipc += 12;
  sp += 24;
  STORE_RETURNED_ARGUMENT(var);
  goto return_stored;
}
// proc_return (`ipc` after it) of the argument variable that arg_var has
// just pushed, while nothing is traced.
return_pushed_argument : {
  STORE_RETURNED_ARGUMENT(mem.word(sp));
  goto return_stored;
}

OP_FRAME_NOFAIL : {
  if (mem.half(ipc) == OP_PUSH_NULL && untried_at(ipc - 2)) fuse_after_frame(ipc - 2);
  goto push_frame_nofail;
}
push_frame_nofail : {
  PUSH_EXPR_FRAME(0);
  NEXT;
}

OP_PROC_FAIL : {
  vm.call_level = static_cast<uint16_t>(vm.call_level - 1);
  if (CALL_TRACING()) {
    SAVE();
    trace_fail(mem.word(abp + 4));
  }
  goto proc_fail_depth_test;
}
proc_fail_depth_test : {
  if (depth > mem.at<ProcFrame>(pfp)->depth) LEAVE(SIG_PROC_FAIL);
  LEAVE_PROCEDURE();
  goto fail;
}

OP_PUSH_NULL:
push_null : {
  PUSH(null_desc());
  if (mem.half(ipc) == OP_LOCAL_VAR || mem.half(ipc) == OP_ARG_VAR) {
    if (untried_at(ipc - 2)) fuse_after_push_null(ipc - 2);
    FOLLOW(OP_LOCAL_VAR, local_var);
    FOLLOW(OP_ARG_VAR, arg_var);
  }
  NEXT;
}

OP_DROP : {
  sp -= 8;
  // An every loop's body follows the value of its generator.
  FOLLOW(OP_FRAME_ABS, frame_abs);
  FOLLOW(OP_FRAME_NOFAIL, OP_FRAME_NOFAIL);
  NEXT;
}

OP_PROC_RETURN:
proc_return : {
  const Addr slot0 = abp;
  Descriptor* const result_slot = mem.at<Descriptor>(slot0);
  const Addr proc = result_slot->val;
  const Descriptor result = TOP();
  *result_slot = result;
  vm.ipc = ipc;
  vm.stack_top = sp;
  // The stack-local test, with the plain variables taken here; the frame
  // registers are written back only for what calls out of the loop.
  if (is_variable(result)) {
    if (is_plain_variable(result)) {
      if (result.val >= vm.current_coexpr.val && result.val <= sp) *result_slot = mem.desc(result.val);
    } else {
      SAVE();
      if (dereference_if_local(slot0) == RC_ERROR) {
        run_error(0, nullptr);
        goto fail;
      }
    }
  }
  vm.call_level = static_cast<uint16_t>(vm.call_level - 1);
  if (CALL_TRACING()) {
    SAVE();
    trace_return(proc, mem.desc(slot0));
  }
  goto proc_return_depth_test;
}
// proc_return (`ipc` after it) of the value on the stack top, which is no
// variable: the general return's work when nothing is traced.
return_value : {
  if (CALL_TRACING()) goto proc_return;
  mem.set_desc(abp, TOP());
  goto return_stored;
}
// A return's result stored, by a path that traces nothing: what a report
// reads from here on, and the procedure's end.
return_stored:
  vm.ipc = ipc;
  vm.stack_top = sp;
  vm.call_level = static_cast<uint16_t>(vm.call_level - 1);
  goto proc_return_depth_test;
proc_return_depth_test : {
  if (depth > mem.at<ProcFrame>(pfp)->depth) LEAVE(SIG_PROC_RETURN);
  sp = abp + 4;
  LEAVE_PROCEDURE();
  NEXT;
}

OP_PROC_SUSPEND : {
  SAVE();
  if (dereference_if_local(mem, sp - 4) == RC_ERROR) {
    run_error(0, nullptr);
    goto fail;
  }
  const Descriptor value = TOP();
  const ProcFrame pf = *mem.at<ProcFrame>(pfp);
  const Addr g = sp + 4;
  *mem.at<GenFrame>(g) = {GEN_PROC, efp, gfp, ipc, pfp, abp};
  gfp = g;
  sp = g + GEN_PROC_FRAME_SIZE - 4;
  // For a report made during the copy; ipc and efp are as saved above.
  vm.stack_top = sp;
  vm.gen_frame = gfp;
  sp = copy_region(mem, sp, region_start(pf.saved_gen_frame, pf.saved_expr_frame), abp - 4);
  PUSH(value);
  vm.call_level = static_cast<uint16_t>(vm.call_level - 1);
  if (tracing()) {
    SAVE();
    trace_suspend(mem.word(abp + 4), value);
  }
  if (pf.scan_save) exchange_scan_environment(pf.scan_save);
  efp = pf.saved_expr_frame;
  ipc = pf.return_ipc;
  SET_ARG_BASE(pf.saved_arg_base);
  SET_PROC_FRAME(pf.saved_proc_frame);
  NEXT;
}

OP_PUSH_ONE : {
  PUSH(int_desc(1));
  if (is_fusing_operator(mem.half(ipc))) fuse_after_push_constant(ipc - 2);
  NEXT;
}

OP_PUSH_MINUS_ONE : {
  PUSH(int_desc(-1));
  NEXT;
}

OP_PUSH_REAL : {
  const int32_t rel = static_cast<int32_t>(OPERAND());
  const Addr block = ipc + rel;
  RESOLVE(OP_PUSH_REAL_ABS, block);
  PUSH(block_desc(TAG_REAL, block));
  NEXT;
}

OP_PUSH_REAL_ABS : {
  PUSH(block_desc(TAG_REAL, OPERAND()));
  NEXT;
}

OP_COPY_TOP : {
  const Descriptor top = TOP();
  PUSH(top);
  NEXT;
}

OP_PUSH_STR : {
  const uint32_t len = OPERAND();
  const Addr chars = vm.icode.strings + OPERAND();
  RESOLVE_N(OP_PUSH_STR_ABS, chars, 2);
  PUSH(str_desc(len, chars));
  NEXT;
}

OP_PUSH_STR_ABS : {
  const uint32_t len = OPERAND();
  PUSH(str_desc(len, OPERAND()));
  NEXT;
}

OP_UNFRAME:
unframe : {
  gfp = mem.word(efp + EF_SAVED_GEN);
  sp = efp - 4;
  goto unframe_depth_test;
}
unframe_depth_test : {
  if (static_cast<int32_t>(mem.word(efp + EF_DEPTH)) < depth) LEAVE(SIG_UNFRAME);
  efp = mem.word(efp + EF_SAVED_EXPR);
  FOLLOW(OP_JUMP_ABS, jump_abs);
  // The end of an every loop's body resumes its generator.
  FOLLOW(OP_FAIL, fail);
  NEXT;
}

// An unframe with a resolved jump after it (`ipc` at the jump), as the two
// instructions run. The jump's target, a loop's test, is fused mostly: it is
// reached by the dispatch.
unframe_then_jump : {
  // The frame's words and the jump's operand through host pointers, their
  // offsets folded into the loads.
  const ExprFrame* const frame = mem.at<ExprFrame>(efp);
  gfp = frame->saved_gen_frame;
  sp = efp - 4;
  if (frame->depth < depth) LEAVE(SIG_UNFRAME);
  efp = frame->saved_expr_frame;
  COUNT_STEP();
  ipc = FusedCode{mem.at<uint8_t>(ipc)}.word(2);
  NEXT;
}

// An unframe whose fail has been fetched (`ipc` is after the unframe).
unframe_then_fail : {
  if (efp == range_end[-1].body_frame) goto range_next_in_frame;
unframe_then_fail_general:
  gfp = mem.word(efp + EF_SAVED_GEN);
  sp = efp - 4;
  if (static_cast<int32_t>(mem.word(efp + EF_DEPTH)) < depth) LEAVE(SIG_UNFRAME);
  efp = mem.word(efp + EF_SAVED_EXPR);
  COUNT_STEP();
  ipc += 2;
  // The end of an every loop's body whose resumption the innermost range
  // keeps: its next value at once, without the generator search of fail.
  if (gfp == range_end[-1].gen_frame() && range_end[-1].resume != 0) goto range_next_kept;
  goto fail;
}

OP_ARG_VAR:
arg_var : {
  const uint32_t n = OPERAND() & 0xFFFF;
  PUSH(var_desc(abp + 8 + 8 * n));
  if (mem.half(ipc) == OP_PROC_RETURN) {
    COUNT_STEP();
    ipc += 2;
    if (CALL_TRACING()) goto proc_return;
    goto return_pushed_argument;
  }
  FOLLOW(OP_PUSH_INT, push_int);
  NEXT;
}

OP_STATIC_VAR : {
  const Addr var = vm.icode.statics + 8 * (OPERAND() & 0xFFFF);
  RESOLVE(OP_STATIC_VAR_ABS, var);
  PUSH(var_desc(var));
  NEXT;
}

OP_LOCAL_VAR:
local_var : {
  const uint32_t n = OPERAND() & 0xFFFF;
  PUSH(var_desc(pfp + sizeof(ProcFrame) + 8 * n));
  FOLLOW(OP_PUSH_NULL, push_null);
  FOLLOW(OP_PUSH_INT, push_int);
  NEXT;
}

OP_GLOBAL_VAR : {
  const Addr var = vm.icode.globals + 8 * (OPERAND() & 0xFFFF);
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
  --depth;
  if (depth != 0) system_error("Interpreter termination with inactive generators!");
  SAVE();
  return 0;
}

  FUSED_HANDLERS

  // A call or list whose count of operands reaches below the start of the
  // stack (icode that breaks the stack discipline): nothing there is an
  // operand.
operands_below_stack:
  SAVE();
  system_error("operands below the interpreter stack");

  // Every opcode of the table has a case above; the rest end up here, with
  // `ipc` just after the opcode word, read again from the code.
unknown_opcode:
  SAVE();
  unimplemented(mem.half(ipc - 2));

  // i to j by k on three integers runs here, as the routine would run it,
  // without a call of the routine or a nested call of the loop for each
  // value: the suspension is made as interp(GEN_BUILTIN) makes it (the same
  // frames and interp_depth), and what would return from that call (LEAVE)
  // comes to range_resumed while such a range is running. A resumption
  // gives the next value; any other signal ends the range and goes to the
  // dispatcher, as the routine's return would. range_suspend suspends the
  // value of the innermost range, whose argument array is in `call_args`.
  // Failure resumes the innermost range itself while it has values (see
  // fail); only its end and the unwinding signals come here.
range_suspend : {
  ++depth;
  SUSPEND_RESULT_FROM(call_args, range_end[-1].start);
  NEXT;
}
range_resumed : {
  RangeLevel& r = range_end[-1];
  if (signal == SIG_RESUME) {
    call_args = r.args;
    if (r.advance()) {
      mem.set_desc(r.args, int_desc(r.i));
      goto range_suspend;
    }
    // The range fails. The registers are as LEAVE saved them, and as the
    // dispatcher would read them back.
    --range_end;
    goto fail;
  }
  call_args = r.args;
  --range_end;
  goto dispatch_signal;
}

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
    const Addr g = gfp;
    if (g == 0) {
      const Addr e = efp;
      if (e == 0) system_error("failure outside every expression frame");
      const ExprFrame ef = *mem.at<ExprFrame>(e);
      ipc = ef.failure_ipc;
      gfp = ef.saved_gen_frame;
      sp = e - 4;
      efp = ef.saved_expr_frame;
      if (ipc != 0) {
        // The next statement's frame.
        FOLLOW(OP_FRAME_ABS, frame_abs);
        NEXT;
      }
      continue;
    }
    const uint32_t kind = mem.word(g);
    // The innermost range's own suspension with a next value: the
    // resumption and the new suspension are made here. The frame stays as
    // it is (the suspension would write the same words, and the same
    // interp_depth), and only the region above it is copied again.
    if (kind == GEN_BUILTIN) {
      RangeLevel& r = range_end[-1];
      if (g == r.gen_frame() && r.advance()) {
        ipc = mem.word(g + offsetof(GenFrame, resume_ipc));
        efp = mem.word(g + offsetof(GenFrame, saved_expr_frame));
        mem.set_desc(r.args, int_desc(r.i));
        const Addr region = g + GEN_FRAME_SIZE;
        COUNT_STEP();
        opcode = mem.half(ipc);
        ipc += 2;
        // An every loop's resumption kept with the range (below), which
        // checks the code there itself.
        if (ipc - 2 == r.resume) goto range_body_resumed;
        if (opcode == OP_ASSIGN && r.bytes >= 24) {
          // The value is read again from the range's slot below, not kept
          // in a register from above: g++ would spill it on every resumption.
          asm("" ::: "memory");
          // The value goes to a plain variable, as the assignment's handler
          // would assign it (an integer operand needs no dereferencing). The
          // operands end above the stack top then: of the assignment's
          // slots only the result is written.
          const uint32_t below = r.bytes - 24;
          const Descriptor var = mem.desc(r.start + below + 8);
          if (is_plain_variable(var)) {
            if (below) recopy_region(mem, region, r.start, below);
            const Addr a = region + below;
            sp = a + 20;
            OPERATOR_ENTRY(OP_ASSIGN, a);
            // An every loop's body: drop, then frame_nofail straight (its
            // handler has met this instruction on the first value already),
            // whose frame takes the place of the assignment's result (which
            // is not stored then). With nothing of the region below the
            // assignment's operands, the resumption is kept with the range
            // when the body starts with a known instruction, or with a fused
            // test whose mark is there (entered past the check then): from
            // the next value on, range_body_resumed makes all this at once.
            if (mem.word(ipc) == (OP_DROP | uint32_t{OP_FRAME_NOFAIL} << 16)) {
              mem.set_desc(var.val, mem.desc(r.args));
              COUNT_STEP();
              COUNT_STEP();
              ipc += 4;
              sp = a - 4;
              PUSH_EXPR_FRAME(0);
              const uint32_t next = mem.half(ipc);
              const uint32_t offset = next - OPF_TEST_OF;
              void* handler;
              if (offset < FUSED_TEST_OF_COUNT && is_fused_at(ipc, next))
                handler = fused_test_of_checked[offset];
              else if (next < FUSED_FIRST && dispatch[next] != &&unknown_opcode)
                handler = dispatch[next];
              else
                NEXT;
              if (below == 0) {
                r.resume = ipc - 6;
                r.code = code_at(mem, ipc - 6);
                r.body_handler = handler;
                r.body_frame = efp;
                std::memcpy(r.body_frame_words, mem.at<ExprFrame>(efp), sizeof r.body_frame_words);
              }
              NEXT;
            }
            mem.set_desc(a, var);
            mem.set_desc(var.val, mem.desc(r.args));
            sp = a + 4;
            FOLLOW(OP_DROP, OP_DROP);
            NEXT;
          }
        }
        recopy_region(mem, region, r.start, r.bytes);
        sp = region - 4 + r.bytes;
        DISPATCH(opcode);
      }
    }
    // The frame's words one by one: a copy of the whole frame would go
    // through memory.
    const Addr resume_ipc = mem.word(g + offsetof(GenFrame, resume_ipc));
    const Addr saved_expr = mem.word(g + offsetof(GenFrame, saved_expr_frame));
    const Addr saved_gen = mem.word(g + offsetof(GenFrame, saved_gen_frame));
    if (kind == GEN_PROC) {
      SET_ARG_BASE(mem.word(g + offsetof(GenFrame, saved_arg_base)));
      if (tracing()) {
        vm.ipc = ipc;
        trace_resume(mem.word(abp + 4));
      }
    }
    ipc = resume_ipc;
    efp = saved_expr;
    gfp = saved_gen;
    sp = g - 4;
    switch (kind) {
      case GEN_BUILTIN:
        LEAVE(SIG_RESUME);
      case GEN_PROC: {
        SET_PROC_FRAME(mem.word(g + offsetof(GenFrame, saved_proc_frame)));
        const Addr scan_save = mem.at<ProcFrame>(pfp)->scan_save;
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

  // The end of an every body whose resumption the innermost range keeps,
  // with the body's frame (at efp) as the resumption would push it again,
  // the code there unchanged and the variable plain: the next value is
  // assigned and the body entered again, the frame staying as it is. This
  // is what unframe, fail and range_body_resumed make then.
range_next_in_frame : {
  RangeLevel& r = range_end[-1];
  const Addr f = efp;
  // The frame's words as the resumption pushed them (the depth is the
  // current one then): the saved generator frame and depth first, as the
  // unframe reads them.
  uint64_t words[2];
  std::memcpy(&words[1], mem.at<uint8_t>(f + EF_SAVED_GEN), 8);
  if (words[1] != r.body_frame_words[1] || static_cast<int32_t>(words[1] >> 32) != depth) goto unframe_then_fail_general;
  std::memcpy(&words[0], mem.at<uint8_t>(f), 8);
  if (words[0] != r.body_frame_words[0] || code_at(mem, r.resume) != r.code || !r.advance())
    goto unframe_then_fail_general;
  // The variable was plain when the resumption was kept; its slot lies below
  // the generator frame, where only the collector changes it (its address).
  const Addr var = mem.word(r.start + 12);
  const Descriptor value = int_desc(r.i);
  mem.set_desc(r.args, value);
  const Addr a = r.gen_frame() + GEN_FRAME_SIZE;
  ipc = r.resume + 2;
  sp = a + 20;
  OPERATOR_ENTRY(OP_ASSIGN, a);
  mem.set_desc(var, value);
  // fail, the resumption, assign, drop, frame_nofail
  COUNT_STEPS(5);
  ipc += 6;
  sp = f + sizeof(ExprFrame) - 4;
  goto* r.body_handler;
}

  // Failure into the innermost range from the end of an every body whose
  // resumption it keeps (gfp is the range's generator frame): what fail
  // makes for it, the resume address being the kept one.
range_next_kept : {
  RangeLevel& r = range_end[-1];
  if (!r.advance()) goto fail;
  efp = mem.word(gfp + offsetof(GenFrame, saved_expr_frame));
  mem.set_desc(r.args, int_desc(r.i));
  COUNT_STEP();
  ipc = r.resume + 2;
  opcode = mem.half(r.resume);
  goto range_body_resumed;
}

  // An every loop's resumption kept with the innermost range (see fail),
  // `ipc` after its assignment: when the code there is still the same and
  // the variable plain, what fail makes for `v := ...; drop; frame_nofail`
  // and the dispatch of the body's first instruction, without the tests.
range_body_resumed : {
  RangeLevel& r = range_end[-1];
  const Addr a = r.gen_frame() + GEN_FRAME_SIZE;
  const Descriptor var = mem.desc(r.start + 8);
  if (code_at(mem, ipc - 2) != r.code || !is_plain_variable(var)) {
    // The instruction's own handler (the assignment's, unless the code has
    // changed), with the region copied again; a resumption that has changed
    // is met anew on the next value.
    if (code_at(mem, ipc - 2) != r.code) r.resume = r.body_frame = 0;
    recopy_region(mem, a, r.start, r.bytes);
    sp = a - 4 + r.bytes;
    if (opcode == OP_ASSIGN) goto OP_ASSIGN;
    DISPATCH(opcode);
  }
  sp = a + 20;
  OPERATOR_ENTRY(OP_ASSIGN, a);
  // The value as just stored in the range's slot, read again (see fail).
  asm("" ::: "memory");
  mem.set_desc(var.val, mem.desc(r.args));
  COUNT_STEP();
  COUNT_STEP();
  COUNT_STEP();
  ipc += 6;
  sp = a - 4;
  PUSH_EXPR_FRAME(0);
  goto* r.body_handler;
}
}
