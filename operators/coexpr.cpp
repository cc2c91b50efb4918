#include "operators/coexpr.h"

#include <cstring>

#include "interp/errors.h"
#include "interp/frames.h"
#include "interp/opcodes.h"
#include "interp/stack_ops.h"
#include "interp/trace.h"
#include "operators/activators.h"
#include "operators/coswitch.h"
#include "operators/operators.h"
#include "runtime/collect.h"
#include "runtime/heap.h"
#include "runtime/regions.h"
#include "runtime/static_data.h"
#include "runtime/variables.h"

namespace {
// A copy of the value at `slot` on its way to another co-expression, with
// the stack-local variable test applied to the copy (in a static cell, so
// that the slot itself stays as it is). False after a converted error.
bool value_leaving(Addr slot, Descriptor* value) {
  const Descriptor v = load_desc(slot);
  if (!is_variable(v)) {
    *value = v;
    return true;
  }
  Addr cell = sdata.transfer_cell;
  store_desc(cell, v);
  if (dereference_if_local(cell) == RC_ERROR) {
    run_error(0, nullptr);
    return false;
  }
  *value = load_desc(cell);
  return true;
}

// The register set of a co-expression, into and out of its block.
void save_registers(Addr block) {
  auto* c = arena_at<CoexprBlock>(block);
  c->saved_proc_frame = vm.proc_frame;
  c->saved_arg_base = vm.arg_base;
  c->saved_expr_frame = vm.expr_frame;
  c->saved_gen_frame = vm.gen_frame;
  c->saved_ipc = vm.ipc;
  c->saved_stack_top = vm.stack_top;
  c->saved_depth = static_cast<uint32_t>(vm.interp_depth);
}

void load_registers(Addr block) {
  auto* c = arena_at<CoexprBlock>(block);
  vm.proc_frame = c->saved_proc_frame;
  vm.arg_base = c->saved_arg_base;
  vm.expr_frame = c->saved_expr_frame;
  vm.gen_frame = c->saved_gen_frame;
  vm.ipc = c->saved_ipc;
  vm.stack_top = c->saved_stack_top;
  vm.interp_depth = static_cast<int32_t>(c->saved_depth);
}

// Switches machine contexts from the running co-expression `from` to `to`,
// whose registers are loaded already. `next` is `to`'s context when it is
// known to own one; the general switch handles everything else (the first
// activation, a handle that is no longer intact) and its errors.
void switch_to(Addr from, Addr to, MachineContext* next, bool first) {
  if (next != nullptr && names_running_context(from))
    resume_context(next);
  else
    coswitch(from, to, first);
}

// The general switch, for a handle that names no context of its block (the
// running co-expression's, or that of the activator a result goes to): it
// reports that and does not come back (were it to, resuming the running
// context would do nothing). Out of line, so that the fast paths need no
// registers saved for a call.
[[gnu::noinline]] MachineContext* switch_in_general(Addr from, Addr to) {
  coswitch(from, to, false);
  return running_context();
}
// The context that the loop resumes for a transfer from `from` to `to`, whose
// registers are loaded already: `next`, `to`'s context, when `from`'s handle
// names the running context.
inline MachineContext* context_to_resume(Addr from, Addr to, MachineContext* next) {
  if (next != nullptr && names_running_context(from)) return next;
  return switch_in_general(from, to);
}

// A transfer from the running co-expression to `to` up to the switch: the
// register sets saved and loaded, `to` made current.
[[gnu::always_inline]] inline void prepare_transfer(Addr from, Addr to, SwitchReason reason) {
  save_registers(from);
  load_registers(to);
  vm.current_coexpr = block_desc(TAG_COEXPR, to);
  vm.switch_reason = reason;
}

// Hands control from the running co-expression to `to`, which has run before.
[[gnu::always_inline]] inline void transfer(Addr from, Addr to, SwitchReason reason) {
  prepare_transfer(from, to, reason);
  switch_to(from, to, owned_context(to), false);
}

// The activation x @ C from `from` to `to` up to the switch, all checks done:
// records where the result goes and transmits `value` to a co-expression
// that waits in an activation of its own.
[[gnu::always_inline]] inline void prepare_hand_over(Addr x_slot, Descriptor value, Addr from, Addr to) {
  arena_at<CoexprBlock>(from)->transmit_slot = x_slot;
  auto* target = arena_at<CoexprBlock>(to);
  save_registers(from);
  load_registers(to);
  if (target->transmit_slot != 0) {
    store_desc(target->transmit_slot, value);
    target->transmit_slot = 0;
  }
  vm.current_coexpr = block_desc(TAG_COEXPR, to);
  vm.switch_reason = REASON_ACTIVATION;
}

// The same and the switch. Whether the activation produced a result, when
// control comes back.
[[gnu::always_inline]] inline bool hand_over(Addr x_slot, Descriptor value, Addr from, Addr to, MachineContext* next,
                                             bool first) {
  prepare_hand_over(x_slot, value, from, to);
  switch_to(from, to, next, first);
  return !activation_failed();
}

// The activator `to` gets `value` as the result of the activation it waits
// in, in the slot of x (12 bytes below its stack top). An activator can also
// wait in a result or a failure of its own (a co-expression that it
// activated has activated it, and it has produced a result for that one
// since): then it has no transmit slot, no slot waits for a value (the word
// below its stack top may belong to a frame), and the value is dropped.
void pass_result(Addr to, Descriptor value) {
  auto* activator = arena_at<CoexprBlock>(to);
  if (activator->transmit_slot == 0) return;
  activator->transmit_slot = 0;
  store_desc(activator->saved_stack_top - 12, value);
}

// A machine context for a co-expression about to run for the first time:
// when the host refuses the stack, collect (freeing the contexts of dropped
// co-expressions) and try once more, then record error 305 as for the block.
bool give_context(Addr block) {
  if (make_context(block)) return true;
  collect_garbage(GC_REQUEST_HEAP);
  if (make_context(block)) return true;
  record_error(-305, nullptr);
  return false;
}

bool is_coexpr_block(Addr b) { return b == vm.main_coexpr.val || heap_tag(b) == HEAP_TAG_COEXPR; }

// The bytes of a fresh co-expression block up to its stack top: the header,
// the procedure and its arguments, the frame copy, the locals, two nulls.
uint64_t initial_stack_bytes(uint32_t saved, uint32_t locals) {
  return COEXPR_STACK_OFFSET + 8ull * saved + sizeof(ProcFrame) + 8ull * locals + 16;
}

// A created co-expression's interpreter stack must hold its initial state.
void check_room(uint32_t saved, uint32_t locals) {
  if (initial_stack_bytes(saved, locals) > static_cast<uint32_t>(vm.settings.coexp_size))
    run_error_fatal(-301, nullptr);
}

// Lays out the initial stack of block c: `saved` descriptors from `from`, the
// 40 frame bytes from `frame` (its saved_proc_frame link cleared), and
// `locals` descriptors from `locals_from`; then the starting registers.
void build_initial_state(Addr c, Addr body, Addr from, uint32_t saved, Addr frame, Addr locals_from,
                         uint32_t locals) {
  auto* co = arena_at<CoexprBlock>(c);
  co->context[1] = (c + static_cast<uint32_t>(vm.settings.coexp_size) - 4) & ~7u;
  Addr base = c + COEXPR_STACK_OFFSET;
  co->saved_arg_base = base;
  arena_move(base, from, 8 * saved);
  Addr copy = base + 8 * saved;
  arena_move(copy, frame, REFRESH_FRAME_BYTES);
  arena_at<ProcFrame>(copy)->saved_proc_frame = 0;
  // The creator's saved scanning environment lies on the creator's stack.
  arena_at<ProcFrame>(copy)->scan_save = 0;
  co->saved_proc_frame = copy;
  Addr locals_at = copy + sizeof(ProcFrame);
  arena_move(locals_at, locals_from, 8 * locals);
  Addr nulls = locals_at + 8 * locals;
  store_desc(nulls, null_desc());
  store_desc(nulls + 8, null_desc());
  co->saved_stack_top = nulls + 12;
  co->saved_ipc = body;
  co->saved_expr_frame = 0;
  co->saved_gen_frame = 0;
  co->saved_depth = 0;
  co->transmit_slot = 0;
}
}  // namespace

int create_coexpr(Addr body, Addr args) {
  auto* pf = arena_at<ProcFrame>(vm.proc_frame);
  uint32_t saved = static_cast<uint32_t>(pf->nargs) + 1;
  int32_t dynamic = arena_at<ProcBlock>(load32(vm.arg_base + 4))->dynamic_count;
  uint32_t locals = dynamic > 0 ? static_cast<uint32_t>(dynamic) : 0;
  check_room(saved, locals);
  Addr c = new_coexpr();
  if (c == 0) {
    run_error(0, nullptr);
    return SIG_FAIL;
  }
  // Slot 0 keeps the new block alive through the reservation.
  store_desc(args, block_desc(TAG_COEXPR, c));
  if (reserve_block_space(8 * (saved + locals) + 64) != RC_OK) {
    run_error(0, nullptr);
    return SIG_FAIL;
  }
  c = load32(args + 4);
  Addr r = new_refresh(body, saved, locals);
  arena_at<CoexprBlock>(c)->refresh = block_desc(TAG_REFRESH, r);
  Addr frame_copy = r + offsetof(RefreshBlock, frame);
  arena_move(frame_copy, vm.proc_frame, REFRESH_FRAME_BYTES);
  arena_at<ProcFrame>(frame_copy)->saved_proc_frame = 0;
  arena_at<ProcFrame>(frame_copy)->scan_save = 0;
  Addr r_saved = r + offsetof(RefreshBlock, saved);
  arena_move(r_saved, vm.arg_base, 8 * saved);
  arena_move(r_saved + 8 * saved, vm.proc_frame + sizeof(ProcFrame), 8 * locals);
  build_initial_state(c, body, vm.arg_base, saved, vm.proc_frame, vm.proc_frame + sizeof(ProcFrame), locals);
  return SIG_RESULT;
}

int op_refresh_coexpr(Addr args) {
  Descriptor old = load_desc(args + 8);
  if (old.tag != TAG_COEXPR || !is_coexpr_block(old.val) ||
      arena_at<CoexprBlock>(old.val)->refresh.tag != TAG_REFRESH) {
    run_error(118, &old);
    return SIG_FAIL;
  }
  Addr r = arena_at<CoexprBlock>(old.val)->refresh.val;
  uint32_t saved = static_cast<uint32_t>(arena_at<ProcFrame>(r + offsetof(RefreshBlock, frame))->nargs) + 1;
  uint32_t locals = arena_at<RefreshBlock>(r)->local_count;
  check_room(saved, locals);
  Addr c = new_coexpr();
  if (c == 0) {
    run_error(0, nullptr);
    return SIG_FAIL;
  }
  // new_coexpr may have collected: take the refresh block from slot 1 again.
  Descriptor refresh = arena_at<CoexprBlock>(load32(args + 12))->refresh;
  r = refresh.val;
  arena_at<CoexprBlock>(c)->refresh = refresh;
  Addr r_saved = r + offsetof(RefreshBlock, saved);
  build_initial_state(c, arena_at<RefreshBlock>(r)->entry, r_saved, saved, r + offsetof(RefreshBlock, frame),
                      r_saved + 8 * saved, locals);
  store_desc(args, block_desc(TAG_COEXPR, c));
  return SIG_RESULT;
}

namespace {
// x @ C in every case: a target that is a variable or no co-expression, a
// first activation, a value that may be a local variable, a new activator
// block, tracing, and every error.
[[gnu::noinline]] bool activate_general(Addr x_slot) {
  vm.trace_args = x_slot - 8;
  vm.last_opcode = OP_ACTIVATE;
  Descriptor target = load_desc(x_slot + 8);
  if (is_plain_variable(target))
    target = load_desc(target.val);
  else if (is_variable(target) && deref(&target) == RC_ERROR) {
    run_error(0, nullptr);
    return false;
  }
  if (target.tag != TAG_COEXPR) {
    run_error(118, &target);
    return false;
  }
  Addr from = vm.current_coexpr.val, to = target.val;
  if (!is_coexpr_block(to)) system_error("invalid co-expression block");
  Descriptor value;
  if (!value_leaving(x_slot, &value)) return false;
  // A first activation starts the body on a fresh machine stack. Whether
  // this is one is told by the table of contexts, not by the block's
  // activator field: icode may clear that field of a co-expression that is
  // running, and starting it afresh would overwrite the frames it runs on.
  MachineContext* next = owned_context(to);
  const bool first = next == nullptr;
  if (first && !give_context(to)) {
    run_error(0, nullptr);
    return false;
  }
  // After anything that may have collected (a new activator block, the
  // trace), the general switch looks the contexts up again.
  if (!push_activator_in_place(to, from)) {
    if (push_activator_slow(to, from) != RC_OK) {
      run_error(0, nullptr);
      return false;
    }
    next = nullptr;
  }
  if (tracing()) {
    trace_activation(from, load_desc(x_slot), to);
    next = nullptr;
  }
  return hand_over(x_slot, value, from, to, next, first);
}
}  // namespace

bool coexpr_activate() { return activate_general(vm.stack_top - 12); }

MachineContext* ready_activation() {
  const Addr x_slot = vm.stack_top - 12;
  vm.trace_args = x_slot - 8;
  vm.last_opcode = OP_ACTIVATE;
  // The common case: a co-expression that has run before (directly or in a
  // plain variable), a value that is no variable, room on the activator
  // stack, no tracing.
  Descriptor target = load_desc(x_slot + 8);
  if (is_plain_variable(target)) target = load_desc(target.val);
  const Descriptor value = load_desc(x_slot);
  const Addr from = vm.current_coexpr.val, to = target.val;
  if (target.tag != TAG_COEXPR || is_variable(value)) return nullptr;
  MachineContext* next = checked_context_of(to);
  if (next == nullptr) {
    if (!is_coexpr_block(to) || (next = owned_context(to)) == nullptr) return nullptr;
    remember_checked_block(to, next);
  }
  if (tracing() || !push_activator_in_place(to, from)) return nullptr;
  prepare_hand_over(x_slot, value, from, to);
  return context_to_resume(from, to, next);
}

namespace {
// The running co-expression's body produced the value at `value_slot`, in
// every case: a value that may be a local variable, a drained activator
// block, tracing, errors.
[[gnu::noinline]] bool result_general(Addr value_slot) {
  Descriptor value;
  if (!value_leaving(value_slot, &value)) return false;
  Addr from = vm.current_coexpr.val;
  ++arena_at<CoexprBlock>(from)->result_count;
  Addr to = pop_activator(from);
  pass_result(to, value);
  if (tracing()) trace_coexpr_result(from, value, to);
  transfer(from, to, REASON_RESULT);
  return true;
}
}  // namespace

bool coexpr_result() { return result_general(vm.stack_top - 4); }

MachineContext* ready_result() {
  // The common case: a value that is no variable, an activator in the top
  // block of the activator stack, no tracing.
  const Descriptor value = load_desc(vm.stack_top - 4);
  if (is_variable(value) || tracing()) return nullptr;
  const Addr from = vm.current_coexpr.val;
  const Addr to = pop_activator_in_place(from);
  if (to == 0) return nullptr;
  ++arena_at<CoexprBlock>(from)->result_count;
  pass_result(to, value);
  prepare_transfer(from, to, REASON_RESULT);
  return context_to_resume(from, to, owned_context(to));
}

void coexpr_fail() {
  Addr from = vm.current_coexpr.val;
  Addr to = pop_activator(from);
  if (tracing()) trace_coexpr_fail(from, to);
  arena_at<CoexprBlock>(to)->transmit_slot = 0;
  transfer(from, to, REASON_FAILURE);
}

void init_coexprs() {
  coexpr_release_hook = release_context;
  arena_set_guard_fault_handler(stack_guard_fault);
}
