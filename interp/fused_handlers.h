// The handlers of the fused opcodes (fused_opcodes.h), as macros that the
// instruction loop expands inside its own body: FUSED_DISPATCH_ENTRIES fills
// their entries of the dispatch table, FUSED_HANDLERS places the handlers.
// They use the loop's registers, macros and labels.
//
// A fused handler makes the stores the unfused instructions would make, in
// the same order: the pushes (so a push running into the stack's guard page
// faults at the same store with the same registers written back), then
// `trace_args`, `last_opcode`, `ipc` and `stack_top` as the last operator
// writes them, then the results. It leaves out only what nothing can read:
// the register writes of an operator that another one's follow before any
// store that could fault, and, in the longer assignments, the inner
// operators' slots, which end above the stack top out of reach of the
// assignment's traceback. Whenever a fast condition fails (an operand that is
// no integer, overflow, division by zero) it goes to the operator's own
// handler with the stack and `ipc` as they are just before that operator, so
// everything else happens as without fusing. A sequence's expression frame is
// made and removed as the frame and unframe instructions would.
#pragma once

#include <algorithm>
#include <cstring>

#include "interp/fast_ops.h"
#include "interp/fused_code.h"
#include "interp/invoke.h"
#include "interp/step_budget.h"

#ifdef NOLT_STEP_BUDGET
#define COUNT_STEPS(n) ((step_budget -= (n)) < 0 ? step_budget_check() : (void)0)
#else
#define COUNT_STEPS(n) ((void)0)
#endif

// The opcode just fetched is an unimplemented one unless the loop wrote it.
#define FUSED_CHECK(fused) \
  if (!is_fused_at(ipc - 2, (fused))) goto unknown_opcode

// The variable that local_var (kind 0) or arg_var (1) with its operand at `at` pushes.
#define FUSED_VAR(kind, at) (((kind) == 0 ? pfp + sizeof(ProcFrame) : abp + 8) + 8 * (mem.word(at) & 0xFFFF))
// The value that push_int (kind 0) with its operand at `at`, or push_one (1), pushes.
#define FUSED_CONST(kind, at) ((kind) == 0 ? int_desc(static_cast<int32_t>(mem.word(at))) : int_desc(1))
#define FUSED_CONST_SIZE(kind) ((kind) == 0 ? 6u : 2u)

// A fused sequence's code through one host pointer, so that the offsets of
// its operands fold into the loads (the sequence lies wholly inside the code
// area). FUSED_CODE_VAR and FUSED_CODE_CONST are FUSED_VAR and FUSED_CONST
// for the operand at `offset`.
struct FusedCode {
  const uint8_t* base;
  uint16_t half(uint32_t offset) const {
    uint16_t h;
    std::memcpy(&h, base + offset, 2);
    return h;
  }
  uint32_t word(uint32_t offset) const {
    uint32_t w;
    std::memcpy(&w, base + offset, 4);
    return w;
  }
};
#define FUSED_CODE_VAR(kind, code, offset) \
  (((kind) == 0 ? pfp + sizeof(ProcFrame) : abp + 8) + 8 * uint32_t{(code).half(offset)})
#define FUSED_CODE_CONST(kind, code, offset) \
  ((kind) == 0 ? int_desc(static_cast<int32_t>((code).word(offset))) : int_desc(1))

// What an operator's handler records before its fast path (what a report
// about the operator reads); the loop's own operator handlers use it too.
#define OPERATOR_ENTRY(op, args) \
  (vm.trace_args = (args), vm.last_opcode = (op), vm.ipc = ipc, vm.stack_top = sp)

// The result `r` of an operator on its argument array `args` stored alone
// as the argument of the call after it, `ipc` after the call's opcode.
#define FUSED_CALL_ARGUMENT(args, r)            \
  do {                                          \
    FusedRun{FUSED_HOST(args)}.set_int(0, r);   \
    sp = (args) + 4;                            \
    COUNT_STEP();                               \
    ipc += 2;                                   \
  } while (0)

// The operator `op` on its argument array `args` whose left operand
// dereferences to `x_value` and whose right operand is the integer `y`, with
// `ipc` after the operator: the operator's fast path, then its usual successor.
// An arithmetic result that a call with a count below 2^29 takes as its
// argument is stored alone: the call writes the operator's registers before
// any store that could fault, and the operands end above its stack top. A
// call of that one argument goes to call_of_integer, which knows it for an
// integer.
#define FUSED_OPERATE(op, args, x_value, y)                                 \
  do {                                                                      \
    const Descriptor x_ = (x_value);                                        \
    if (x_.tag != TAG_INTEGER) goto op;                                     \
    if constexpr (fused_binop_index(op) < FUSED_ARITHMETIC_COUNT) {         \
      int32_t r_;                                                           \
      if (!integer_arithmetic<op>(int_val(x_), int_val(y), &r_)) goto op;   \
      /* The call's opcode and the low half of its count in one word. */  \
      if (mem.word(ipc) == (OP_CALL | 1u << 16) && mem.half(ipc + 4) == 0) { \
        FUSED_CALL_ARGUMENT(args, r_);                                      \
        goto call_of_integer;                                               \
      }                                                                     \
      if (mem.half(ipc) == OP_CALL && mem.word(ipc + 2) < (1u << 29)) {     \
        FUSED_CALL_ARGUMENT(args, r_);                                      \
        goto OP_CALL;                                                       \
      }                                                                     \
      OPERATOR_ENTRY(op, args);                                       \
      mem.set_desc((args) + 8, x_);                                         \
      mem.set_desc(args, int_desc(r_));                                     \
      sp = (args) + 4;                                                      \
      FOLLOW(OP_ASSIGN, OP_ASSIGN);                                         \
    } else {                                                                \
      OPERATOR_ENTRY(op, args);                                       \
      mem.set_desc((args) + 8, x_);                                         \
      if (!integer_relation<op>(int_val(x_), int_val(y))) goto fail;        \
      mem.set_desc(args, y);                                                \
      sp = (args) + 4;                                                      \
      FOLLOW(OP_UNFRAME, unframe);                                          \
    }                                                                       \
    NEXT;                                                                   \
  } while (0)

// The stack words from a sequence's first push on, through one host pointer,
// as a frame is reached: the offsets of the pushes from the first fold into
// the stores. The stores are volatile, so they reach memory in the order the
// instructions would make them, which the compiler could otherwise change
// once it sees that they do not overlap: a push that runs into the stack's
// guard page faults with the stores before it made and none after it.
using FusedWord = uint32_t __attribute__((aligned(1), may_alias));
using FusedDouble = uint64_t __attribute__((aligned(1), may_alias));
struct FusedRun {
  uint8_t* base;
  void set(uint32_t offset, Descriptor d) const {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    *reinterpret_cast<volatile FusedDouble*>(base + offset) = bits;
  }
  void set_word(uint32_t offset, uint32_t w) const { *reinterpret_cast<volatile FusedWord*>(base + offset) = w; }
  // A descriptor built here, by its two words, the value first (two
  // immediate stores are cheaper than building it in a register). Only a
  // slot that spans the end of a page can see the difference from one
  // store, if its second word is on a page without access: that store
  // faults first, and nothing is written, as with one store.
  void set_parts(uint32_t offset, uint32_t tag, uint32_t val) const {
    set_word(offset + 4, val);
    set_word(offset, tag);
  }
  void set_var(uint32_t offset, Addr var) const { set_parts(offset, TAG_VAR, var); }
  void set_int(uint32_t offset, int32_t i) const { set_parts(offset, TAG_INTEGER, static_cast<uint32_t>(i)); }
  // An expression frame at `offset`, its words in order.
  void set_frame(uint32_t offset, uint32_t failure, Addr expr, Addr gen, int32_t depth) const {
    set_word(offset, failure);
    set_word(offset + 4, expr);
    set_word(offset + 8, gen);
    set_word(offset + 12, static_cast<uint32_t>(depth));
  }
};

// `a`, which the compiler must hold until here: an address that only a
// rare path needs is computed there, not held in a spilled register.
#define FUSED_FROM(a) ({                \
  Addr from_ = (a);                     \
  asm("" : "+r"(from_));                \
  from_;                                \
})

// The same for a host pointer.
#define FUSED_FROM_PTR(p) ({            \
  auto from_ = (p);                     \
  asm("" : "+r"(from_));                \
  from_;                                \
})

// Whether a fused sequence can run without storing what no report reads:
// its variables (the highest of them `top_var`) end at or below its first
// push at `first`, so none of its stores changes them, and its `bytes` of
// stores from there end within the stack, so none of them can fault.
#define FUSED_ROOM(top_var, first, bytes) \
  (uint64_t{top_var} + 8 <= (first) && uint64_t{first} + (bytes) <= stack_room_end)

// The host address of the stack word `a` (a macro parameter named like
// ArenaView::at would replace it).
#define FUSED_HOST(a) (mem.base + static_cast<Addr>(a))

// The frame instructions that fused tests start with: frame (resolved) and
// frame_nofail, by the size of the instruction. FUSED_FRAME_TARGET is the
// failure address of the one at `where`.
#define FUSED_FRAME_SIZE_FRAME 6u
#define FUSED_FRAME_SIZE_NOFAIL 2u
#define FUSED_FRAME_TARGET(V, where) (FUSED_FRAME_SIZE_##V == 6u ? mem.word((where) + 2) : 0u)
#define FUSED_TEST_BASE_FRAME OPF_TEST
#define FUSED_TEST_BASE_NOFAIL OPF_TEST_NOFAIL
#define FUSED_TEST_OF_BASE_FRAME OPF_TEST_OF
#define FUSED_TEST_OF_BASE_NOFAIL OPF_TEST_OF_NOFAIL

// Pushes the expression frame of the frame instruction (kind V) at `where`.
#define FUSED_PUSH_FRAME(V, where)                                                 \
  const Addr frame_ = sp + 4;                                                     \
  *mem.at<ExprFrame>(frame_) = {FUSED_FRAME_TARGET(V, where), efp, gfp, depth}; \
  efp = frame_;                                                                   \
  gfp = 0;                                                                        \
  sp = frame_ + 12

// The failure of a fused test: the frame is removed already; goes to its
// failure address, or fails outward when it has none.
#define FUSED_TEST_FAILS(V, where)          \
  do {                                      \
    ipc = FUSED_FRAME_TARGET(V, where);     \
    if (ipc != 0) {                         \
      FOLLOW(OP_UNFRAME, unframe);          \
      FOLLOW(OP_FRAME_ABS, frame_abs);      \
      NEXT;                                 \
    }                                       \
    goto fail;                              \
  } while (0)

// The same for a fused test of x op k1 against k2: a failure address that
// holds unframe and fail (the end of an every loop's body) goes on at once
// in unframe_then_fail. (The fail is read only after the unframe, as the
// unframe's handler reads it.)
#define FUSED_TEST_OF_FAILS(V, where)                                                        \
  do {                                                                                       \
    ipc = FUSED_FRAME_TARGET(V, where);                                                      \
    if (ipc != 0 && mem.half(ipc) == OP_UNFRAME && mem.half(ipc + 2) == OP_FAIL) {          \
      COUNT_STEP();                                                                          \
      ipc += 2;                                                                              \
      goto unframe_then_fail;                                                                \
    }                                                                                        \
    FUSED_TEST_FAILS(V, where);                                                              \
  } while (0)

// A frame instruction at `ipc` (`next` bytes into the code `code`) right
// after a test whose frame at `frame` (the stack run `run`) has just been
// removed, with the registers as they were before it (a while loop's body):
// its frame goes to the same place, and `successor` goes on (the dispatch
// of the instruction after it, or a direct jump).
#define FUSED_FRAME_AGAIN(frame, run, code, next, successor)        \
  do {                                                              \
    if ((code).half(next) == OP_FRAME_ABS) {                        \
      COUNT_STEP();                                                 \
      (run).set_frame(0, (code).word((next) + 2), efp, gfp, depth); \
      efp = (frame);                                                \
      gfp = 0;                                                      \
      sp = (frame) + 12;                                            \
      ipc += 6;                                                     \
      successor;                                                    \
    }                                                               \
  } while (0)
// The successors of such a frame: the next instruction's dispatch; and a
// push_null straight (the statement after a procedure's first test), made
// here with the push of a resolved global variable after it (the start of
// `f(...) op ...`), the stores through `run` after the frame's.
#define FUSED_FRAME_THEN_NEXT NEXT
#define FUSED_FRAME_THEN_PUSH_NULL(run, code)                   \
  do {                                                          \
    /* Both opcodes in one comparison. */                       \
    if ((code).word(6) == (OP_PUSH_NULL | uint32_t{OP_GLOBAL_VAR_ABS} << 16)) { \
      COUNT_STEPS(2);                                           \
      (run).set(16, null_desc());                               \
      (run).set_var(24, (code).word(10));                       \
      sp += 16;                                                 \
      ipc += 8;                                                 \
      NEXT;                                                     \
    }                                                           \
    FOLLOW(OP_PUSH_NULL, push_null);                            \
    NEXT;                                                       \
  } while (0)

// A test of an argument that succeeds with frame, arg_var and proc_return
// after it (`if n < 2 then return n`), `next` bytes into the code `code` at
// `ipc`: the return, in return_argument_after_test.
#define FUSED_RETURN_ARGUMENT(code, next)                                                  \
  do {                                                                                     \
    if ((code).half(next) == OP_FRAME_ABS && (code).half((next) + 6) == OP_ARG_VAR &&      \
        (code).half((next) + 12) == OP_PROC_RETURN) {                                      \
      COUNT_STEP();                                                                        \
      ipc += 2;                                                                            \
      goto return_argument_after_test;                                                     \
    }                                                                                      \
  } while (0)

// FOLLOW(op, label), then NEXT, for the instruction `offset` bytes into the
// code `code` (at `ipc`): its opcode read through the code's host pointer.
#define FUSED_FOLLOW_AT(code, offset, op, label) \
  do {                                           \
    const uint32_t next_ = (code).half(offset);  \
    COUNT_STEP();                                \
    ipc += 2;                                    \
    if (next_ == (op)) goto label;               \
    DISPATCH(next_);                             \
  } while (0)

// push_null; local_var|arg_var
#define FUSED_NULL_HANDLER(fused, label, variable_label) \
  label : {                                              \
    FUSED_CHECK(fused);                                  \
    PUSH(null_desc());                                   \
    COUNT_STEPS(1);                                      \
    ipc += 2;                                            \
    goto variable_label;                                 \
  }

// push_null; local_var|arg_var; push_int|push_one; op
#define FUSED_BINOP_HANDLER(S, shape, index, op)                  \
  fused_binop_##S##_##op : {                                      \
    FUSED_CHECK(OPF_BINOP + (shape) * FUSED_BINOP_COUNT + (index)); \
    const FusedCode code_{mem.at<uint8_t>(ipc - 2)};              \
    const Addr var_ = FUSED_CODE_VAR((shape) / 2, code_, 4);      \
    const Descriptor y_ = FUSED_CODE_CONST((shape) % 2, code_, 10); \
    ipc += 8 + FUSED_CONST_SIZE((shape) % 2);                     \
    COUNT_STEPS(3);                                               \
    const Addr args_ = sp + 4;                                    \
    const FusedRun run_{FUSED_HOST(args_)};                       \
    run_.set(0, null_desc());                                     \
    run_.set_var(8, var_);                                        \
    run_.set_int(16, int_val(y_));                                \
    sp = args_ + 20;                                              \
    FUSED_OPERATE(op, args_, mem.desc(var_), y_);                 \
  }

// push_int|push_one; op, the left operand already on the stack
#define FUSED_TOP_HANDLER(C, constant, index, op)                       \
  fused_top_##C##_##op : {                                              \
    FUSED_CHECK(OPF_TOP + (constant) * FUSED_BINOP_COUNT + (index));    \
    const Addr at_ = ipc - 2;                                           \
    const Descriptor y_ = FUSED_CONST(constant, at_ + 2);               \
    ipc = at_ + 2 + FUSED_CONST_SIZE(constant);                         \
    COUNT_STEPS(1);                                                     \
    PUSH(y_);                                                           \
    const Addr args_ = sp - 20;                                         \
    Descriptor left_ = mem.desc(args_ + 8);                             \
    if (is_variable(left_)) {                                           \
      if (!is_plain_variable(left_)) goto op;                           \
      left_ = mem.desc(left_.val);                                      \
    }                                                                   \
    FUSED_OPERATE(op, args_, left_, y_);                                \
  }

// frame|frame_nofail; push_null; local_var|arg_var; push_int|push_one;
// comparison; unframe, when nothing of the sequence can fault: all its
// stores would lie below the end of the stack, and the variable lies below
// the frame (so none of them would change it); in any other case the frame
// instruction runs unfused, and the sequence after it. Only what a later
// report can read is stored: the comparison's operands, which its argument
// array shows, and the registers it records. The frame and the result slot
// end above the stack top, where only the operator's handler reads them:
// they are stored on the way there, and the frame's words when a frame
// instruction that puts its frame in the same place follows (a while loop's
// body) or waits at the failure address (the statement after a procedure's
// first test, say). The frame is removed from the registers saved here. A
// test of an argument followed by the return of an argument leaves that
// frame out too (return_argument_after_test).
#define FUSED_TEST_HANDLER(V, S, shape, index, op)                                                     \
  fused_test_##V##_##S##_##op : {                                                                      \
    FUSED_CHECK(FUSED_TEST_BASE_##V + (shape) * (FUSED_BINOP_COUNT - FUSED_ARITHMETIC_COUNT) + (index) - \
                FUSED_ARITHMETIC_COUNT);                                                               \
    const Addr at_ = ipc - 2;                                                                          \
    const Addr body_ = at_ + FUSED_FRAME_SIZE_##V;                                                     \
    const Addr frame_ = sp + 4;                                                                        \
    const FusedCode code_{mem.at<uint8_t>(at_)};                                                       \
    constexpr uint32_t body_offset_ = FUSED_FRAME_SIZE_##V;                                            \
    const Addr var_ = FUSED_CODE_VAR((shape) / 2, code_, body_offset_ + 4);                            \
    if (!FUSED_ROOM(var_, frame_, 40)) FUSED_FRAME_UNFUSED_##V;                                        \
    const FusedRun run_{mem.at<uint8_t>(frame_)};                                                      \
    const Descriptor y_ = FUSED_CODE_CONST((shape) % 2, code_, body_offset_ + 10);                     \
    ipc = body_ + 10 + FUSED_CONST_SIZE((shape) % 2);                                                  \
    COUNT_STEPS(4);                                                                                    \
    const Addr args_ = frame_ + 16;                                                                    \
    const Descriptor x_ = mem.desc(var_);                                                              \
    if (x_.tag != TAG_INTEGER) {                                                                       \
      run_.set_frame(0, body_offset_ == 6u ? code_.word(2) : 0u, efp, gfp, depth);                     \
      const FusedCode again_{FUSED_FROM_PTR(code_.base)};                                              \
      run_.set(16, null_desc());                                                                       \
      run_.set_var(24, FUSED_CODE_VAR((shape) / 2, again_, body_offset_ + 4));                         \
      run_.set_int(32, int_val(FUSED_CODE_CONST((shape) % 2, again_, body_offset_ + 10)));             \
      efp = frame_;                                                                                    \
      gfp = 0;                                                                                         \
      sp = args_ + 20;                                                                                 \
      goto op;                                                                                         \
    }                                                                                                  \
    sp = args_ + 20;                                                                                   \
    OPERATOR_ENTRY(op, args_);                                                                         \
    run_.set(24, x_);                                                                                  \
    run_.set_int(32, int_val(y_));                                                                     \
    sp = frame_ - 4;                                                                                   \
    if (!integer_relation<op>(int_val(x_), int_val(y_))) {                                             \
      if constexpr (body_offset_ == 6u) {                                                              \
        ipc = code_.word(2);                                                                           \
        const FusedCode failure_code_{mem.at<uint8_t>(ipc)};                                           \
        FUSED_FRAME_AGAIN(frame_, run_, failure_code_, 0, FUSED_FRAME_THEN_PUSH_NULL(run_, failure_code_)); \
      }                                                                                                \
      FUSED_TEST_FAILS(V, at_);                                                                        \
    }                                                                                                  \
    ipc += 2;                                                                                          \
    COUNT_STEPS(1);                                                                                    \
    constexpr uint32_t next_ = body_offset_ + 12 + FUSED_CONST_SIZE((shape) % 2);                     \
    if constexpr ((shape) / 2 == 1) FUSED_RETURN_ARGUMENT(code_, next_);                               \
    FUSED_FRAME_AGAIN(frame_, run_, code_, next_, FUSED_FRAME_THEN_NEXT);                              \
    FOLLOW(OP_JUMP_ABS, jump_abs);                                                                     \
    NEXT;                                                                                              \
  }

// push_null; local_var; push_null; local_var; push_int|push_one; op,
// starting at `at`, its first push at the host address `first` (the stack
// top's next word): the outer operator's argument array `outer_args_` with
// its result slot and the variable `outer_var_`, then `inner_var_ op k`
// computed into `r_` (left in its own result slot, with `ipc` after op).
// Anything but two integers and a result without error goes to op's handler.
// op's register writes and its dereferenced operand (which ends above the
// stack top, out of reach of the next operator's traceback) are left to the
// operator that follows, or to op's handler.
#define FUSED_INNER_ARITHMETIC(constant, op, at, code_host, first)                  \
  const FusedCode inner_code_{(code_host)};                                         \
  const Addr outer_var_ = FUSED_CODE_VAR(0, inner_code_, 4);                        \
  const Addr inner_var_ = FUSED_CODE_VAR(0, inner_code_, 12);                       \
  const Descriptor y_ = FUSED_CODE_CONST(constant, inner_code_, 18);                \
  ipc = (at) + 18 + FUSED_CONST_SIZE(constant);                                     \
  COUNT_STEPS(5);                                                                   \
  const Addr outer_args_ = sp + 4;                                                  \
  const FusedRun inner_run_{(first)};                                               \
  inner_run_.set(0, null_desc());                                                   \
  inner_run_.set_var(8, outer_var_);                                          \
  const Addr args_ = outer_args_ + 16;                                              \
  inner_run_.set(16, null_desc());                                                  \
  inner_run_.set_var(24, inner_var_);                                         \
  inner_run_.set_int(32, int_val(y_));                                                           \
  sp = args_ + 20;                                                                  \
  const Descriptor x_ = mem.desc(inner_var_);                                       \
  if (x_.tag != TAG_INTEGER) goto op;                                               \
  int32_t r_;                                                                       \
  if (!integer_arithmetic<op>(int_val(x_), int_val(y_), &r_)) goto op;              \
  inner_run_.set_int(16, r_);                                                 \
  sp = args_ + 4;                                                                   \
  ipc += 2;                                                                         \
  COUNT_STEPS(1)

// The end of a fused assignment of the integer `value` to the variable
// `var` through the argument array `args`, with `ipc` after the assign
// instruction (`next` bytes into the code `code`): the assignment's fast
// path, then the unframe after it or the next instruction. The result (the
// variable) is not stored when an unframe follows: that takes it off the
// stack, and a traceback reads only the operands. An unframe followed by a
// resolved jump (the end of a loop's body) goes on at once in
// unframe_then_jump; with `to_fail`, one followed by fail (the end of an
// every loop's body) in unframe_then_fail.
#define FUSED_ASSIGN_FINISH(args, var, value, code, next, to_fail)     \
  OPERATOR_ENTRY(OP_ASSIGN, args);                                     \
  const bool unframes_ = (code).half(next) == OP_UNFRAME;              \
  if (!unframes_) FusedRun{FUSED_HOST(args)}.set_var(0, var);          \
  FusedRun{FUSED_HOST(var)}.set_int(0, value);                         \
  sp = (args) + 4;                                                     \
  if (unframes_) {                                                     \
    COUNT_STEP();                                                      \
    ipc += 2;                                                          \
    if constexpr (to_fail) {                                           \
      if ((code).half((next) + 2) == OP_FAIL) goto unframe_then_fail;  \
    }                                                                  \
    if ((code).half((next) + 2) == OP_JUMP_ABS) goto unframe_then_jump; \
    goto unframe;                                                      \
  }                                                                    \
  NEXT

// push_null; local_var; push_null; local_var; push_int|push_one; op1; op2
// starting at `at`: x op2 (y op1 k), both arithmetic, computed into `r2_`
// (left in the result slot `outer_args_`, with `ipc` after op2).
#define FUSED_EXPR2_BODY(constant, op1, op2, at)                             \
  FUSED_INNER_ARITHMETIC(constant, op1, at, FUSED_HOST(at), FUSED_HOST(sp + 4));                              \
  const Descriptor left_ = mem.desc(outer_var_);                             \
  if (left_.tag != TAG_INTEGER) goto op2;                                    \
  OPERATOR_ENTRY(op2, outer_args_);                                    \
  mem.set_desc(outer_args_ + 8, left_);                                      \
  int32_t r2_;                                                               \
  if (!integer_arithmetic<op2>(int_val(left_), r_, &r2_)) goto op2;          \
  mem.set_desc(outer_args_, int_desc(r2_));                                  \
  sp = outer_args_ + 4

// The offset of x op2 (y op1 k) in the EXPR2 family.
#define FUSED_EXPR2_OFFSET(constant, op1, op2) \
  (((constant) * FUSED_ARITHMETIC_COUNT + fused_binop_index(op1)) * FUSED_ARITHMETIC_COUNT + fused_binop_index(op2))

// The sequence above on its own.
#define FUSED_EXPR2_HANDLER(C, constant, op1, index, op2)   \
  fused_expr2_##C##_##op1##_##op2 : {                       \
    FUSED_CHECK(OPF_EXPR2 + FUSED_EXPR2_OFFSET(constant, op1, op2)); \
    const Addr at_ = ipc - 2;                               \
    FUSED_EXPR2_BODY(constant, op1, op2, at_);              \
    FOLLOW(OP_ASSIGN, OP_ASSIGN);                           \
    NEXT;                                                   \
  }
#define FUSED_EXPR2_HANDLERS(C, constant, index, op1) FUSED_ARITHMETIC_INNER(FUSED_EXPR2_HANDLER, C, constant, op1)

// x op y for the arithmetic operator `op`: false when the result needs the
// operator's own handler, or `op` is no such operator. Tests in a chain,
// commonest first, which is cheaper than a jump table; the empty asm
// statements keep the compiler from turning the chain into one.
[[gnu::always_inline]] inline bool fused_arithmetic(uint32_t op, int32_t x, int32_t y, int32_t* r) {
  if (op == OP_ADD) return integer_arithmetic<OP_ADD>(x, y, r);
  asm("" : "+r"(op));
  if (op == OP_SUBTRACT) return integer_arithmetic<OP_SUBTRACT>(x, y, r);
  asm("" : "+r"(op));
  if (op == OP_MULTIPLY) return integer_arithmetic<OP_MULTIPLY>(x, y, r);
  asm("" : "+r"(op));
  if (op == OP_REMAINDER) return integer_arithmetic<OP_REMAINDER>(x, y, r);
  asm("" : "+r"(op));
  if (op == OP_DIVIDE) return integer_arithmetic<OP_DIVIDE>(x, y, r);
  return false;
}

// Whether the divisor `k` is neither 0 nor -1, which the remainder treats
// apart: tested with the operators of the usual shape below, it leaves the
// remainder of their path without tests.
inline bool fused_plain_divisor(int32_t k) { return static_cast<uint32_t>(k) + 1 > 1; }

// r = x op y for the arithmetic operator `op` read from the code, or a jump
// to `unfused` where fused_arithmetic would refuse it. When `usual_ops`
// holds, `op` is `usual`, done on a path of its own that goes straight on:
// the longer assignments test the operators of their commonest shape all at
// once, before the first, so that their fast path has no test of an
// operator left.
#define FUSED_ARITHMETIC_IF(usual_ops, usual, op, x, y, r, unfused)     \
  do {                                                                   \
    if (__builtin_expect(usual_ops, 1)) {                                \
      if (!integer_arithmetic<usual>((x), (y), &(r))) goto unfused;      \
    } else if (!fused_arithmetic((op), (x), (y), &(r))) {                \
      goto unfused;                                                      \
    }                                                                    \
  } while (0)

// The pushes of the assignment below, through the stack run `run`, read
// again from its code `code` on the way to an operator's handler (so that
// the compiler does not hold them in spilled registers through the fast
// path).
#define FUSED_ASSIGN_OF_PUSHES(run, code, constant)                                     \
  do {                                                                                  \
    const FusedCode again_{FUSED_FROM_PTR((code).base)};                                \
    (run).set(0, null_desc());                                                          \
    (run).set_var(8, FUSED_CODE_VAR(0, again_, 4));                                     \
    (run).set(16, null_desc());                                                         \
    (run).set(24, null_desc());                                                         \
    (run).set_var(32, FUSED_CODE_VAR(0, again_, 14));                                   \
    (run).set(40, null_desc());                                                         \
    (run).set_var(48, FUSED_CODE_VAR(0, again_, 22));                                   \
    (run).set_int(56, int_val(FUSED_CODE_CONST(constant, again_, 28)));                 \
  } while (0)

// push_null; local_var; push_null; EXPR2's sequence; push_int|push_one;
// op3; assign: v := (x op2 (y op1 k1)) op3 k2, all arithmetic, when nothing
// of the sequence can fault: all its stores would lie below the end of the
// stack, and the three variables lie below the first push (so none of the
// pushes would change them, nor the assignment the stack); in any other case
// its first instruction runs unfused, and the sequence after it. The three
// operators are read from the code (operators are never rewritten), which
// keeps the family to four handlers; those of a linear congruential step,
// (x + y * k1) % k2, are tested at once with the divisor and take a path of
// their own (see FUSED_ARITHMETIC_IF). An operator that cannot be done here
// runs as its own instruction, with the stack as the instructions leave it
// before it: the pushes and the inner results are stored on the way there.
// Otherwise only what a report can read is stored: the assignment's
// argument array and the registers it records. The inner operators'
// slots, results and register writes end above the stack top, out of reach
// of the assignment's traceback, and the assignment writes the registers
// again.
#define FUSED_ASSIGN_OF_HANDLER(C, constant, C2, constant2)                                     \
  fused_assign_of_##C##_##C2 : {                                                                \
    __label__ op1_unfused_, op2_unfused_, op3_unfused_;                                         \
    FUSED_CHECK(OPF_ASSIGN_OF + (constant) * 2 + (constant2));                                  \
    const Addr at_ = ipc - 2;                                                                   \
    const FusedCode code_{mem.at<uint8_t>(at_)};                                                \
    const Addr target_ = FUSED_CODE_VAR(0, code_, 4);                                           \
    const Addr outer_var_ = FUSED_CODE_VAR(0, code_, 14);                                       \
    const Addr inner_var_ = FUSED_CODE_VAR(0, code_, 22);                                       \
    const Addr assign_args_ = sp + 4;                                                           \
    if (!FUSED_ROOM(std::max({target_, outer_var_, inner_var_}), assign_args_, 64)) goto push_null; \
    const Descriptor k1_ = FUSED_CODE_CONST(constant, code_, 28);                               \
    constexpr uint32_t op1_ = 26 + FUSED_CONST_SIZE(constant);                                  \
    constexpr uint32_t op3_ = op1_ + 4 + FUSED_CONST_SIZE(constant2);                           \
    COUNT_STEPS(7);                                                                             \
    constexpr Addr op3_args_at_ = 16, op2_args_at_ = 24, op1_args_at_ = 40;                    \
    const Addr op3_args_ = assign_args_ + op3_args_at_;                                         \
    const FusedRun run_{FUSED_HOST(assign_args_)};                                              \
    int32_t r1_, r2_, r3_;                                                                      \
    /* The operators that cannot be done here run as their own                                \
       instructions, with the stack as the sequence leaves it before them. */                 \
    if (false) {                                                                                \
    op1_unfused_:                                                                               \
      FUSED_ASSIGN_OF_PUSHES(run_, code_, constant);                                            \
      sp = FUSED_FROM(assign_args_) + op1_args_at_ + 20;                                        \
      ipc = FUSED_FROM(at_) + op1_;                                                             \
      NEXT;                                                                                     \
    op2_unfused_:                                                                               \
      FUSED_ASSIGN_OF_PUSHES(run_, code_, constant);                                            \
      run_.set(48, mem.desc(FUSED_CODE_VAR(0, FusedCode{FUSED_FROM_PTR(code_.base)}, 22)));     \
      run_.set_int(40, r1_);                                                                    \
      sp = FUSED_FROM(assign_args_) + op1_args_at_ + 4;                                         \
      ipc = FUSED_FROM(at_) + op1_ + 2;                                                         \
      NEXT;                                                                                     \
    op3_unfused_:                                                                               \
      FUSED_ASSIGN_OF_PUSHES(run_, code_, constant);                                            \
      run_.set(48, mem.desc(FUSED_CODE_VAR(0, FusedCode{FUSED_FROM_PTR(code_.base)}, 22)));     \
      run_.set_int(40, r1_);                                                                    \
      run_.set_int(24, r2_);                                                                    \
      run_.set_int(32, int_val(FUSED_CODE_CONST(constant2, FusedCode{FUSED_FROM_PTR(code_.base)}, op1_ + 6))); \
      sp = FUSED_FROM(assign_args_) + op2_args_at_ + 12;                                        \
      ipc = FUSED_FROM(at_) + op3_;                                                             \
      NEXT;                                                                                     \
    }                                                                                           \
    const bool usual_ = code_.word(op1_) == (OP_MULTIPLY | uint32_t{OP_ADD} << 16) &&          \
                        code_.half(op3_) == OP_REMAINDER &&                                     \
                        fused_plain_divisor(int_val(FUSED_CODE_CONST(constant2, code_, op1_ + 6))); \
    const Descriptor y_ = mem.desc(inner_var_);                                                 \
    if (y_.tag != TAG_INTEGER) goto op1_unfused_;                                               \
    FUSED_ARITHMETIC_IF(usual_, OP_MULTIPLY, code_.half(op1_), int_val(y_), int_val(k1_), r1_, op1_unfused_); \
    COUNT_STEPS(1);                                                                             \
    const Descriptor x_ = mem.desc(outer_var_);                                                 \
    if (x_.tag != TAG_INTEGER) goto op2_unfused_;                                               \
    FUSED_ARITHMETIC_IF(usual_, OP_ADD, code_.half(op1_ + 2), int_val(x_), r1_, r2_, op2_unfused_); \
    COUNT_STEPS(2);                                                                             \
    const Descriptor k2_ = FUSED_CODE_CONST(constant2, code_, op1_ + 6);                        \
    FUSED_ARITHMETIC_IF(usual_, OP_REMAINDER, code_.half(op3_), r2_, int_val(k2_), r3_, op3_unfused_); \
    COUNT_STEPS(2);                                                                             \
    run_.set_var(8, target_);                                                                   \
    run_.set_int(16, r3_);                                                                      \
    ipc = at_ + op3_ + 4;                                                                       \
    sp = op3_args_ + 4;                                                                         \
    FUSED_ASSIGN_FINISH(assign_args_, target_, r3_, code_, op3_ + 4, false);                    \
  }

#define FUSED_ASSIGN_HANDLER(S, constant, index, op)                          \
  fused_assign_##S##_##op : {                                                 \
    FUSED_CHECK(OPF_ASSIGN + (constant) * FUSED_ARITHMETIC_COUNT + (index));  \
    const Addr at_ = ipc - 2;                                                 \
    FUSED_INNER_ARITHMETIC(constant, op, at_, FUSED_HOST(at_), FUSED_HOST(sp + 4));                           \
    FUSED_ASSIGN_FINISH(outer_args_, outer_var_, r_, inner_code_, 20 + FUSED_CONST_SIZE(constant), true); \
  }

// push_null; local_var; push_null; push_null; push_null; local_var;
// push_int|push_one; op1; push_int|push_one; op2; push_int|push_one; op3;
// assign: v := ((x op1 k1) op2 k2) op3 k3, all arithmetic, the operators
// read from the code, those of ((x * k1) + k2) % k3 tested at once with the
// divisor. Stores as in ASSIGN_OF above: the pushes and the
// assignment's argument array always, the rest on the way to an operator's
// own handler.
#define FUSED_ASSIGN_CHAIN_HANDLER(C1, constant1, C2, constant2, C3, constant3)                     \
  fused_assign_chain_##C1##_##C2##_##C3 : {                                                         \
    __label__ op1_unfused_, op2_unfused_, op3_unfused_;                                             \
    FUSED_CHECK(OPF_ASSIGN_CHAIN + (constant1) * 4 + (constant2) * 2 + (constant3));                \
    const Addr at_ = ipc - 2;                                                                       \
    const FusedCode code_{mem.at<uint8_t>(at_)};                                                    \
    const Addr target_ = FUSED_CODE_VAR(0, code_, 4);                                               \
    const Addr var_ = FUSED_CODE_VAR(0, code_, 16);                                                 \
    const Descriptor k1_ = FUSED_CODE_CONST(constant1, code_, 22);                                  \
    constexpr uint32_t op1_ = 20 + FUSED_CONST_SIZE(constant1);                                     \
    constexpr uint32_t op2_ = op1_ + 2 + FUSED_CONST_SIZE(constant2);                               \
    constexpr uint32_t op3_ = op2_ + 2 + FUSED_CONST_SIZE(constant3);                               \
    COUNT_STEPS(6);                                                                                 \
    const Addr assign_args_ = sp + 4;                                                               \
    constexpr Addr op3_args_at_ = 16, op2_args_at_ = 24, op1_args_at_ = 32;                        \
    const Addr op3_args_ = assign_args_ + op3_args_at_;                                             \
    const FusedRun run_{FUSED_HOST(assign_args_)};                                                  \
    run_.set(0, null_desc());                                                                       \
    run_.set_var(8, target_);                                                                       \
    run_.set(16, null_desc());                                                                      \
    run_.set(24, null_desc());                                                                      \
    run_.set(32, null_desc());                                                                      \
    run_.set_var(40, var_);                                                                         \
    run_.set_int(48, int_val(k1_));                                                                 \
    int32_t r1_, r2_, r3_;                                                                          \
    /* The operators that cannot be done here run as their own                                    \
       instructions, with the stack as the sequence leaves it before them. */                     \
    if (false) {                                                                                    \
    op1_unfused_:                                                                                   \
      sp = FUSED_FROM(assign_args_) + op1_args_at_ + 20;                                            \
      ipc = FUSED_FROM(at_) + op1_;                                                                 \
      NEXT;                                                                                         \
    op2_unfused_:                                                                                   \
      run_.set_int(32, r1_);                                                                        \
      run_.set_int(40, int_val(FUSED_CODE_CONST(constant2, FusedCode{FUSED_FROM_PTR(code_.base)}, op1_ + 4))); \
      sp = FUSED_FROM(assign_args_) + op1_args_at_ + 12;                                            \
      ipc = FUSED_FROM(at_) + op2_;                                                                 \
      NEXT;                                                                                         \
    op3_unfused_:                                                                                   \
      run_.set_int(32, r1_);                                                                        \
      run_.set_int(40, int_val(FUSED_CODE_CONST(constant2, FusedCode{FUSED_FROM_PTR(code_.base)}, op1_ + 4))); \
      run_.set_int(24, r2_);                                                                        \
      run_.set_int(32, int_val(FUSED_CODE_CONST(constant3, FusedCode{FUSED_FROM_PTR(code_.base)}, op2_ + 4))); \
      sp = FUSED_FROM(assign_args_) + op2_args_at_ + 12;                                            \
      ipc = FUSED_FROM(at_) + op3_;                                                                 \
      NEXT;                                                                                         \
    }                                                                                               \
    const bool usual_ = code_.half(op1_) == OP_MULTIPLY && code_.half(op2_) == OP_ADD &&           \
                        code_.half(op3_) == OP_REMAINDER &&                                         \
                        fused_plain_divisor(int_val(FUSED_CODE_CONST(constant3, code_, op2_ + 4)));  \
    const Descriptor x_ = mem.desc(var_);                                                           \
    if (x_.tag != TAG_INTEGER) goto op1_unfused_;                                                   \
    FUSED_ARITHMETIC_IF(usual_, OP_MULTIPLY, code_.half(op1_), int_val(x_), int_val(k1_), r1_, op1_unfused_); \
    COUNT_STEPS(2);                                                                                 \
    const Descriptor k2_ = FUSED_CODE_CONST(constant2, code_, op1_ + 4);                            \
    FUSED_ARITHMETIC_IF(usual_, OP_ADD, code_.half(op2_), r1_, int_val(k2_), r2_, op2_unfused_);    \
    COUNT_STEPS(2);                                                                                 \
    const Descriptor k3_ = FUSED_CODE_CONST(constant3, code_, op2_ + 4);                            \
    FUSED_ARITHMETIC_IF(usual_, OP_REMAINDER, code_.half(op3_), r2_, int_val(k3_), r3_, op3_unfused_); \
    COUNT_STEPS(2);                                                                                 \
    run_.set_int(16, r3_);                                                                          \
    ipc = at_ + op3_ + 4;                                                                           \
    sp = op3_args_ + 4;                                                                             \
    FUSED_ASSIGN_FINISH(assign_args_, target_, r3_, code_, op3_ + 4, false);                        \
  }
#define FUSED_ASSIGN_CHAIN_HANDLERS(C1, constant1, C2, constant2)              \
  FUSED_ASSIGN_CHAIN_HANDLER(C1, constant1, C2, constant2, K, 0)               \
  FUSED_ASSIGN_CHAIN_HANDLER(C1, constant1, C2, constant2, ONE, 1)
#define FUSED_ASSIGN_CHAIN_ENTRY(C1, constant1, C2, constant2, C3, constant3)                 \
  dispatch[OPF_ASSIGN_CHAIN + (constant1) * 4 + (constant2) * 2 + (constant3)] =             \
      &&fused_assign_chain_##C1##_##C2##_##C3;
#define FUSED_ASSIGN_CHAIN_ENTRIES(C1, constant1, C2, constant2)              \
  FUSED_ASSIGN_CHAIN_ENTRY(C1, constant1, C2, constant2, K, 0)               \
  FUSED_ASSIGN_CHAIN_ENTRY(C1, constant1, C2, constant2, ONE, 1)

// frame; the assignment above, without its result; unframe, when nothing
// of the sequence can fault: all its stores would lie below the end of the
// stack, and both variables lie below the frame (so none of the pushes
// would change them, nor the assignment the stack); in any other case the
// frame instruction runs unfused, and the sequence after it. Only what a
// later report can read is stored: the assignment's operands, which its
// argument array shows, the registers it records, and the variable. The
// frame, the result slot and the inner operands end above the stack top,
// where only the inner operator's handler reads them: they are stored on
// the way there. The frame is removed from the registers saved here; the
// frame of a next statement follows straight.
#define FUSED_SET_HANDLER(S, constant, index, op)                                    \
  fused_set_##S##_##op : {                                                           \
    FUSED_CHECK(OPF_SET + (constant) * FUSED_ARITHMETIC_COUNT + (index));            \
    const Addr at_ = ipc - 2;                                                        \
    const Addr frame_ = sp + 4;                                                      \
    const FusedCode code_{mem.at<uint8_t>(at_)};                                     \
    const Addr outer_var_ = FUSED_CODE_VAR(0, code_, 10);                            \
    const Addr inner_var_ = FUSED_CODE_VAR(0, code_, 18);                            \
    if (!FUSED_ROOM(std::max(outer_var_, inner_var_), frame_, 56)) goto frame_abs;   \
    const FusedRun run_{mem.at<uint8_t>(frame_)};                                    \
    const Descriptor y_ = FUSED_CODE_CONST(constant, code_, 24);                     \
    ipc = at_ + 24 + FUSED_CONST_SIZE(constant);                                     \
    COUNT_STEPS(6);                                                                  \
    const Addr outer_args_ = frame_ + 16;                                            \
    const Addr args_ = outer_args_ + 16;                                             \
    const Descriptor x_ = mem.desc(inner_var_);                                      \
    int32_t r_;                                                                      \
    if (x_.tag != TAG_INTEGER || !integer_arithmetic<op>(int_val(x_), int_val(y_), &r_)) { \
      const FusedCode again_{FUSED_FROM_PTR(code_.base)};                            \
      run_.set_frame(0, again_.word(2), efp, gfp, depth);                            \
      run_.set(16, null_desc());                                                     \
      run_.set_var(24, FUSED_CODE_VAR(0, again_, 10));                               \
      run_.set(32, null_desc());                                                     \
      run_.set_var(40, FUSED_CODE_VAR(0, again_, 18));                               \
      run_.set_int(48, int_val(FUSED_CODE_CONST(constant, again_, 24)));             \
      efp = frame_;                                                                  \
      gfp = 0;                                                                       \
      sp = FUSED_FROM(frame_) + 32 + 20; /* args_ + 20 */                              \
      goto op;                                                                       \
    }                                                                                \
    ipc += 2;                                                                        \
    COUNT_STEPS(1);                                                                  \
    sp = args_ + 4;                                                                  \
    OPERATOR_ENTRY(OP_ASSIGN, outer_args_);                                          \
    run_.set_var(24, outer_var_);                                                    \
    run_.set_int(32, r_);                                                            \
    FusedRun{FUSED_HOST(outer_var_)}.set_int(0, r_);                                 \
    ipc += 2;                                                                        \
    COUNT_STEPS(1);                                                                  \
    sp = frame_ - 4;                                                                 \
    FUSED_FOLLOW_AT(code_, 28 + FUSED_CONST_SIZE(constant), OP_FRAME_ABS, frame_abs); \
  }

// The frame instruction (kind V) whose opcode a fused test replaced, run as
// its own handler runs it, with `ipc` just after that opcode: the sequence
// then goes on through the unchanged instructions that follow.
#define FUSED_FRAME_UNFUSED_FRAME goto frame_abs
#define FUSED_FRAME_UNFUSED_NOFAIL goto push_frame_nofail

// The label past the check of the mark, in the tests after frame: a range
// enters the one its every loop's body starts with there once it has
// checked the mark itself (see fail in loop.cpp).
#define FUSED_TEST_OF_CHECKED_LABEL_FRAME(arithmetic, comparison) fused_test_of_checked_##arithmetic##_##comparison:
#define FUSED_TEST_OF_CHECKED_LABEL_NOFAIL(arithmetic, comparison)

// frame|frame_nofail; push_null; push_null; local_var; push_int; arithmetic;
// push_int; comparison; unframe, when the two integer operations succeed and
// nothing of the sequence can fault: all its stores would lie below the end
// of the stack, and the variable ends below the frame (so none of them would
// change it). Then only what a later report can read is stored: the
// comparison's operands, which its argument array shows, and the registers
// it records. The frame, the result slots and the inner operands would end
// above the stack top, where only the operators' handlers read them: in any
// other case the frame instruction runs unfused, and the sequence after it.
#define FUSED_TEST_OF_HANDLER(V, arithmetic, comparison)                                                  \
  fused_test_of_##V##_##arithmetic##_##comparison : {                                                     \
    FUSED_CHECK(FUSED_TEST_OF_BASE_##V +                                                                  \
                fused_binop_index(arithmetic) * (FUSED_BINOP_COUNT - FUSED_ARITHMETIC_COUNT) +            \
                fused_binop_index(comparison) - FUSED_ARITHMETIC_COUNT);                                  \
  FUSED_TEST_OF_CHECKED_LABEL_##V(arithmetic, comparison)                                                 \
    const Addr at_ = ipc - 2;                                                                             \
    const Addr frame_ = sp + 4;                                                                           \
    const FusedCode code_{mem.at<uint8_t>(at_)};                                                          \
    constexpr uint32_t body_offset_ = FUSED_FRAME_SIZE_##V;                                               \
    const Addr var_ = FUSED_CODE_VAR(0, code_, body_offset_ + 6);                                         \
    if (FUSED_ROOM(var_, frame_, 48)) {                                                                   \
      const Descriptor x_ = mem.desc(var_);                                                               \
      int32_t r_;                                                                                         \
      if (x_.tag == TAG_INTEGER &&                                                                        \
          integer_arithmetic<arithmetic>(int_val(x_), static_cast<int32_t>(code_.word(body_offset_ + 12)), &r_)) { \
        const int32_t k_ = static_cast<int32_t>(code_.word(body_offset_ + 20));                           \
        const Addr test_args_ = frame_ + 16;                                                              \
        const FusedRun run_{FUSED_HOST(test_args_)};                                                      \
        run_.set_int(8, r_);                                                                              \
        run_.set_int(16, k_);                                                                             \
        ipc = at_ + body_offset_ + 26;                                                                    \
        COUNT_STEPS(7);                                                                                   \
        vm.trace_args = test_args_;                                                                       \
        vm.last_opcode = (comparison);                                                                    \
        vm.ipc = ipc;                                                                                     \
        vm.stack_top = test_args_ + 20;                                                                   \
        if (!integer_relation<comparison>(r_, k_)) FUSED_TEST_OF_FAILS(V, at_);                           \
        ipc += 2;                                                                                         \
        COUNT_STEPS(1);                                                                                   \
        FOLLOW(OP_JUMP_ABS, jump_abs);                                                                    \
        NEXT;                                                                                             \
      }                                                                                                   \
    }                                                                                                     \
    FUSED_FRAME_UNFUSED_##V;                                                                              \
  }
#define FUSED_TEST_OF_HANDLERS(V, index, arithmetic) FUSED_COMPARISONS(FUSED_TEST_OF_PAIR, V, arithmetic)
#define FUSED_TEST_OF_PAIR(V, arithmetic, index, comparison) FUSED_TEST_OF_HANDLER(V, arithmetic, comparison)

#define FUSED_SHAPE_HANDLERS(S, shape)                                                         \
  FUSED_BINOPS(FUSED_BINOP_HANDLER, S, shape) FUSED_COMPARISONS(FUSED_TEST_HANDLER, FRAME, S, shape) \
  FUSED_COMPARISONS(FUSED_TEST_HANDLER, NOFAIL, S, shape)

#define FUSED_HANDLERS                                                                                  \
  FUSED_NULL_HANDLER(OPF_NULL_LOCAL, fused_null_local, local_var)                                       \
  FUSED_NULL_HANDLER(OPF_NULL_ARG, fused_null_arg, arg_var)                                             \
  FUSED_SHAPE_HANDLERS(LK, SHAPE_LK)                                                                    \
  FUSED_SHAPE_HANDLERS(L1, SHAPE_L1)                                                                    \
  FUSED_SHAPE_HANDLERS(AK, SHAPE_AK)                                                                    \
  FUSED_SHAPE_HANDLERS(A1, SHAPE_A1)                                                                    \
  FUSED_BINOPS(FUSED_TOP_HANDLER, K, 0)                                                                 \
  FUSED_BINOPS(FUSED_TOP_HANDLER, ONE, 1)                                                               \
  FUSED_ARITHMETIC(FUSED_ASSIGN_HANDLER, LK, 0)                                                         \
  FUSED_ARITHMETIC(FUSED_ASSIGN_HANDLER, L1, 1)                                                         \
  FUSED_ARITHMETIC(FUSED_SET_HANDLER, LK, 0)                                                            \
  FUSED_ARITHMETIC(FUSED_SET_HANDLER, L1, 1)                                                            \
  FUSED_ARITHMETIC(FUSED_TEST_OF_HANDLERS, FRAME)                                                       \
  FUSED_ARITHMETIC(FUSED_TEST_OF_HANDLERS, NOFAIL)                                                      \
  FUSED_ARITHMETIC(FUSED_EXPR2_HANDLERS, K, 0)                                                          \
  FUSED_ARITHMETIC(FUSED_EXPR2_HANDLERS, ONE, 1)                                                        \
  FUSED_ASSIGN_OF_HANDLER(K, 0, K, 0)                                                                   \
  FUSED_ASSIGN_OF_HANDLER(K, 0, ONE, 1)                                                                 \
  FUSED_ASSIGN_OF_HANDLER(ONE, 1, K, 0)                                                                 \
  FUSED_ASSIGN_OF_HANDLER(ONE, 1, ONE, 1)                                                               \
  FUSED_ASSIGN_CHAIN_HANDLERS(K, 0, K, 0)                                                               \
  FUSED_ASSIGN_CHAIN_HANDLERS(K, 0, ONE, 1)                                                             \
  FUSED_ASSIGN_CHAIN_HANDLERS(ONE, 1, K, 0)                                                             \
  FUSED_ASSIGN_CHAIN_HANDLERS(ONE, 1, ONE, 1)

// Dispatch table entries.
#define FUSED_BINOP_ENTRY(S, shape, index, op) \
  dispatch[OPF_BINOP + (shape) * FUSED_BINOP_COUNT + (index)] = &&fused_binop_##S##_##op;
#define FUSED_TEST_ENTRY(V, S, shape, index, op)                                                       \
  dispatch[FUSED_TEST_BASE_##V + (shape) * (FUSED_BINOP_COUNT - FUSED_ARITHMETIC_COUNT) + (index) -    \
           FUSED_ARITHMETIC_COUNT] = &&fused_test_##V##_##S##_##op;
#define FUSED_TOP_ENTRY(C, constant, index, op) \
  dispatch[OPF_TOP + (constant) * FUSED_BINOP_COUNT + (index)] = &&fused_top_##C##_##op;
#define FUSED_ASSIGN_ENTRY(S, constant, index, op) \
  dispatch[OPF_ASSIGN + (constant) * FUSED_ARITHMETIC_COUNT + (index)] = &&fused_assign_##S##_##op;
#define FUSED_SET_ENTRY(S, constant, index, op) \
  dispatch[OPF_SET + (constant) * FUSED_ARITHMETIC_COUNT + (index)] = &&fused_set_##S##_##op;
#define FUSED_TEST_OF_ENTRY(V, arithmetic, index, comparison)                                              \
  dispatch[FUSED_TEST_OF_BASE_##V +                                                                       \
           fused_binop_index(arithmetic) * (FUSED_BINOP_COUNT - FUSED_ARITHMETIC_COUNT) + (index) -       \
           FUSED_ARITHMETIC_COUNT] = &&fused_test_of_##V##_##arithmetic##_##comparison;
#define FUSED_TEST_OF_ENTRIES(V, index, arithmetic) FUSED_COMPARISONS(FUSED_TEST_OF_ENTRY, V, arithmetic)
// The tests of x op k1 against k2 after frame past the check of their mark,
// by their offset from OPF_TEST_OF (for a caller that has checked the mark).
#define FUSED_TEST_OF_CHECKED_ENTRY(V, arithmetic, index, comparison)                                      \
  fused_test_of_checked[FUSED_TEST_OF_BASE_##V - OPF_TEST_OF +                                            \
                        fused_binop_index(arithmetic) * (FUSED_BINOP_COUNT - FUSED_ARITHMETIC_COUNT) +    \
                        (index) - FUSED_ARITHMETIC_COUNT] =                                               \
      &&fused_test_of_checked_##arithmetic##_##comparison;
#define FUSED_TEST_OF_CHECKED_ENTRIES(V, index, arithmetic) \
  FUSED_COMPARISONS(FUSED_TEST_OF_CHECKED_ENTRY, V, arithmetic)
#define FUSED_EXPR2_ENTRY(C, constant, op1, index, op2) \
  dispatch[OPF_EXPR2 + FUSED_EXPR2_OFFSET(constant, op1, op2)] = &&fused_expr2_##C##_##op1##_##op2;
#define FUSED_EXPR2_ENTRIES(C, constant, index, op1) FUSED_ARITHMETIC_INNER(FUSED_EXPR2_ENTRY, C, constant, op1)
#define FUSED_ASSIGN_OF_ENTRY(C, constant, C2, constant2) \
  dispatch[OPF_ASSIGN_OF + (constant) * 2 + (constant2)] = &&fused_assign_of_##C##_##C2;
#define FUSED_SHAPE_ENTRIES(S, shape)                                                        \
  FUSED_BINOPS(FUSED_BINOP_ENTRY, S, shape) FUSED_COMPARISONS(FUSED_TEST_ENTRY, FRAME, S, shape) \
  FUSED_COMPARISONS(FUSED_TEST_ENTRY, NOFAIL, S, shape)

#define FUSED_DISPATCH_ENTRIES                     \
  dispatch[OPF_NULL_LOCAL] = &&fused_null_local;   \
  dispatch[OPF_NULL_ARG] = &&fused_null_arg;       \
  FUSED_SHAPE_ENTRIES(LK, SHAPE_LK)                \
  FUSED_SHAPE_ENTRIES(L1, SHAPE_L1)                \
  FUSED_SHAPE_ENTRIES(AK, SHAPE_AK)                \
  FUSED_SHAPE_ENTRIES(A1, SHAPE_A1)                \
  FUSED_BINOPS(FUSED_TOP_ENTRY, K, 0)              \
  FUSED_BINOPS(FUSED_TOP_ENTRY, ONE, 1)            \
  FUSED_ARITHMETIC(FUSED_ASSIGN_ENTRY, LK, 0)      \
  FUSED_ARITHMETIC(FUSED_ASSIGN_ENTRY, L1, 1)      \
  FUSED_ARITHMETIC(FUSED_SET_ENTRY, LK, 0)         \
  FUSED_ARITHMETIC(FUSED_SET_ENTRY, L1, 1)         \
  FUSED_ARITHMETIC(FUSED_TEST_OF_ENTRIES, FRAME)   \
  FUSED_ARITHMETIC(FUSED_TEST_OF_ENTRIES, NOFAIL)  \
  FUSED_ARITHMETIC(FUSED_TEST_OF_CHECKED_ENTRIES, FRAME)  \
  FUSED_ARITHMETIC(FUSED_EXPR2_ENTRIES, K, 0)      \
  FUSED_ARITHMETIC(FUSED_EXPR2_ENTRIES, ONE, 1)    \
  FUSED_ASSIGN_OF_ENTRY(K, 0, K, 0)                \
  FUSED_ASSIGN_OF_ENTRY(K, 0, ONE, 1)              \
  FUSED_ASSIGN_OF_ENTRY(ONE, 1, K, 0)              \
  FUSED_ASSIGN_OF_ENTRY(ONE, 1, ONE, 1)            \
  FUSED_ASSIGN_CHAIN_ENTRIES(K, 0, K, 0)           \
  FUSED_ASSIGN_CHAIN_ENTRIES(K, 0, ONE, 1)         \
  FUSED_ASSIGN_CHAIN_ENTRIES(ONE, 1, K, 0)         \
  FUSED_ASSIGN_CHAIN_ENTRIES(ONE, 1, ONE, 1)
