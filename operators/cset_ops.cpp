// Cset complement ~x and the three operators that work on csets and sets:
// difference --, intersection ** and union ++. Sets go to set_ops.cpp.
#include "interp/errors.h"
#include "operators/operators.h"
#include "operators/routine_args.h"
#include "operators/set_ops.h"
#include "runtime/blocks.h"
#include "runtime/convert.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"

using namespace ops;

namespace {
enum class CsetOp { DIFFERENCE, INTERSECTION, UNION };

uint32_t combine(CsetOp op, uint32_t x, uint32_t y) {
  switch (op) {
    case CsetOp::DIFFERENCE: return x & ~y;
    case CsetOp::INTERSECTION: return x & y;
    case CsetOp::UNION: return x | y;
  }
  return 0;
}

// x -- y, x ** y, x ++ y: sets when both operands are sets, csets when
// neither is; one set alone names the other operand.
int cset_or_set_operator(Addr args, CsetOp op) {
  const bool x_set = slot(args, 1).tag == TAG_SET, y_set = slot(args, 2).tag == TAG_SET;
  if (x_set != y_set) return error_with_slot(119, args, x_set ? 2 : 1);
  if (x_set) {
    switch (op) {
      case CsetOp::DIFFERENCE: return set_difference(args);
      case CsetOp::INTERSECTION: return set_intersection(args);
      case CsetOp::UNION: return set_union(args);
    }
  }
  if (!reserve_blocks(sizeof(CsetBlock))) return SIG_FAIL;
  ConvBuffer x_buffer, y_buffer;
  Addr x = 0, y = 0;
  if (to_cset(slot(args, 1), &x, x_buffer.addr()) == CV_FAILED) return error_with_slot(120, args, 1);
  if (to_cset(slot(args, 2), &y, y_buffer.addr()) == CV_FAILED) return error_with_slot(120, args, 2);
  const Addr result = new_cset();
  const Addr bits = cset_bits(result);
  for (uint32_t w = 0; w < CSET_BYTES; w += 4) store32(bits + w, combine(op, load32(x + w), load32(y + w)));
  set_slot(args, 0, block_desc(TAG_CSET, result));
  return SIG_RESULT;
}
}  // namespace

int op_cset_complement(Addr args) {
  if (!reserve_blocks(sizeof(CsetBlock))) return SIG_FAIL;
  ConvBuffer buffer;
  Addr x = 0;
  if (to_cset(slot(args, 1), &x, buffer.addr()) == CV_FAILED) return error_with_slot(104, args, 1);
  const Addr result = new_cset();
  const Addr bits = cset_bits(result);
  for (uint32_t w = 0; w < CSET_BYTES; w += 4) store32(bits + w, ~load32(x + w));
  set_slot(args, 0, block_desc(TAG_CSET, result));
  return SIG_RESULT;
}

int op_cset_diff(Addr args) { return cset_or_set_operator(args, CsetOp::DIFFERENCE); }

int op_cset_inter(Addr args) { return cset_or_set_operator(args, CsetOp::INTERSECTION); }

int op_cset_union(Addr args) { return cset_or_set_operator(args, CsetOp::UNION); }
