#include "interp/fused_code.h"

#include <vector>

#include "runtime/machine_state.h"

FusedMarks fused_marks;

namespace {
std::vector<uint16_t> marks;

// The opcode that was at `at` before any fusing.
uint16_t original_opcode(Addr at) {
  const uint16_t op = load16(at);
  if (op >= FUSED_FIRST && op < FUSED_LIMIT && is_fused_at(at, op)) return fused_first_instruction(op);
  return op;
}

// Reads instructions one after another, never past the end of the code area.
class CodeReader {
 public:
  explicit CodeReader(Addr at) : at_(at) {}

  // The original opcode of the next instruction, stepping over it; 0 when it
  // is no opcode or does not lie wholly inside the code area.
  uint16_t take() {
    const Addr code = fused_marks.code, end = code + fused_marks.size;
    if (at_ < code || at_ > end || end - at_ < 2) return 0;
    const uint16_t op = original_opcode(at_);
    const OpcodeInfo* info = opcode_info(op);
    if (!info) return 0;
    const uint32_t size = static_cast<uint32_t>(instruction_size(info->operands));
    if (end - at_ < size) return 0;
    at_ += size;
    return op;
  }

 private:
  Addr at_;
};

int variable_kind(uint16_t op) { return op == OP_LOCAL_VAR ? 0 : op == OP_ARG_VAR ? 1 : -1; }
int constant_kind(uint16_t op) { return op == OP_PUSH_INT ? 0 : op == OP_PUSH_ONE ? 1 : -1; }

int arithmetic_index(uint16_t op) {
  const int index = fused_binop_index(op);
  return index < FUSED_ARITHMETIC_COUNT ? index : -1;
}

// ASSIGN_OF's sequence from after its third push_null (EXPR2's first): the
// fused opcode, or 0.
uint16_t match_assign_of(CodeReader& r) {
  if (r.take() != OP_LOCAL_VAR || r.take() != OP_PUSH_NULL || r.take() != OP_LOCAL_VAR) return 0;
  const int k1 = constant_kind(r.take());
  const int op1 = arithmetic_index(r.take());
  const int op2 = arithmetic_index(r.take());
  const int k2 = constant_kind(r.take());
  const int op3 = arithmetic_index(r.take());
  if (k1 < 0 || op1 < 0 || op2 < 0 || k2 < 0 || op3 < 0 || r.take() != OP_ASSIGN) return 0;
  return static_cast<uint16_t>(OPF_ASSIGN_OF + k1 * 2 + k2);
}

// ASSIGN_CHAIN's sequence from after its third push_null: the fused opcode,
// or 0.
uint16_t match_assign_chain(CodeReader& r) {
  if (r.take() != OP_PUSH_NULL || r.take() != OP_LOCAL_VAR) return 0;
  int kinds = 0;
  for (int i = 0; i < 3; ++i) {
    const int k = constant_kind(r.take());
    if (k < 0 || arithmetic_index(r.take()) < 0) return 0;
    kinds = kinds * 2 + k;
  }
  if (r.take() != OP_ASSIGN) return 0;
  return static_cast<uint16_t>(OPF_ASSIGN_CHAIN + kinds);
}

// What follows a push_null: the fused opcode (0: none) and whether the
// sequence is an assignment or a comparison, for the framed families.
struct NullSequence {
  uint16_t fused = 0;
  int index = -1;  // the operator's family index
  int shape = 0;
  bool assignment = false;
};

// Matches the instructions after a push_null, which `r` is positioned after.
NullSequence match_after_null(CodeReader& r) {
  NullSequence s;
  const int variable = variable_kind(r.take());
  if (variable < 0) return s;
  s.fused = variable == 0 ? OPF_NULL_LOCAL : OPF_NULL_ARG;
  const uint16_t second = r.take();
  if (second == OP_PUSH_NULL && variable == 0) {
    const uint16_t third = r.take();
    if (third == OP_PUSH_NULL) {
      CodeReader chain = r;
      if (const uint16_t assign_of = match_assign_of(r)) s.fused = assign_of;
      else if (const uint16_t assign_chain = match_assign_chain(chain)) s.fused = assign_chain;
      return s;
    }
    if (variable_kind(third) != 0) return s;
    const int constant = constant_kind(r.take());
    const int index = fused_binop_index(r.take());
    if (constant < 0 || index < 0 || index >= FUSED_ARITHMETIC_COUNT) return s;
    const uint16_t next = r.take();
    const int outer = fused_binop_index(next);
    if (outer >= 0 && outer < FUSED_ARITHMETIC_COUNT) {
      s.fused = static_cast<uint16_t>(OPF_EXPR2 + (constant * FUSED_ARITHMETIC_COUNT + index) * FUSED_ARITHMETIC_COUNT +
                                      outer);
      return s;
    }
    if (next != OP_ASSIGN) return s;
    s.shape = constant;
    s.index = index;
    s.assignment = true;
    s.fused = static_cast<uint16_t>(OPF_ASSIGN + s.shape * FUSED_ARITHMETIC_COUNT + index);
    return s;
  }
  const int constant = constant_kind(second);
  if (constant < 0) return s;
  const int index = fused_binop_index(r.take());
  if (index < 0) return s;
  s.shape = variable * 2 + constant;
  s.index = index;
  s.fused = static_cast<uint16_t>(OPF_BINOP + s.shape * FUSED_BINOP_COUNT + index);
  return s;
}

void write_fused(Addr at, uint16_t fused) {
  const uint16_t mark = fused ? fused_mark(fused) : FUSED_TRIED;
  fused_marks.marks[at - fused_marks.code] = mark;
  fused_mark_table[at] = fused_byte_mark(mark);
  if (fused) store16(at, fused);
}

bool untried(Addr at) { return fused_mark_at(at) == 0; }
}  // namespace

void fused_code_reset() {
  const Addr code = vm.icode.code;
  const uint32_t size = vm.icode.records > code ? vm.icode.records - code : 0;
  marks.assign(size, 0);
  fused_marks = {marks.data(), code, size};
  fused_mark_table_open(code, size);
}

void fuse_after_push_null(Addr at) {
  if (!untried(at)) return;
  CodeReader r(at);
  r.take();
  write_fused(at, match_after_null(r).fused);
}

void fuse_after_push_constant(Addr at) {
  if (!untried(at)) return;
  CodeReader r(at);
  const int constant = constant_kind(r.take());
  const int index = fused_binop_index(r.take());
  write_fused(at, constant >= 0 && index >= 0 ? static_cast<uint16_t>(OPF_TOP + constant * FUSED_BINOP_COUNT + index) : 0);
}

namespace {
// frame; push_null; push_null; local_var; push_int; arithmetic; push_int;
// comparison; unframe, from after the frame: the fused opcode or 0.
uint16_t match_test_of(CodeReader r) {
  if (r.take() != OP_PUSH_NULL || r.take() != OP_PUSH_NULL || r.take() != OP_LOCAL_VAR || r.take() != OP_PUSH_INT)
    return 0;
  const int arithmetic = fused_binop_index(r.take());
  if (arithmetic < 0 || arithmetic >= FUSED_ARITHMETIC_COUNT || r.take() != OP_PUSH_INT) return 0;
  const int comparison = fused_binop_index(r.take());
  if (comparison < FUSED_ARITHMETIC_COUNT || r.take() != OP_UNFRAME) return 0;
  return static_cast<uint16_t>(OPF_TEST_OF + arithmetic * (FUSED_BINOP_COUNT - FUSED_ARITHMETIC_COUNT) + comparison -
                               FUSED_ARITHMETIC_COUNT);
}

// After a frame instruction at `at` of the given opcode: the fused opcode
// for the test or assignment that it bounds, or 0.
uint16_t match_framed(Addr at, uint16_t frame) {
  CodeReader r(at);
  r.take();
  const bool nofail = frame == OP_FRAME_NOFAIL;
  if (const uint16_t test_of = match_test_of(r))
    return static_cast<uint16_t>(test_of - OPF_TEST_OF + (nofail ? OPF_TEST_OF_NOFAIL : OPF_TEST_OF));
  if (r.take() != OP_PUSH_NULL) return 0;
  const NullSequence s = match_after_null(r);
  if (s.index < 0 || r.take() != OP_UNFRAME) return 0;
  if (s.assignment)
    return nofail ? 0 : static_cast<uint16_t>(OPF_SET + s.shape * FUSED_ARITHMETIC_COUNT + s.index);
  if (s.index < FUSED_ARITHMETIC_COUNT) return 0;
  return static_cast<uint16_t>((nofail ? OPF_TEST_NOFAIL : OPF_TEST) +
                               s.shape * (FUSED_BINOP_COUNT - FUSED_ARITHMETIC_COUNT) + s.index -
                               FUSED_ARITHMETIC_COUNT);
}
}  // namespace

void fuse_after_frame(Addr at) {
  if (untried(at)) write_fused(at, match_framed(at, load16(at)));
}
