/*
 * Holds the slow paths of the slot helpers and the field access for records; errors go through
 * run_error, and its return becomes false or SIG_FAIL.
 */
#include "operators/routine_args.h"

#include <algorithm>
#include <cstddef>

#include "interp/errors.h"
#include "runtime/blocks.h"
#include "runtime/regions.h"
#include "runtime/variables.h"

namespace ops {

bool deref_slot(Addr args, int i) {
  Descriptor d = slot(args, i);
  if (!is_variable(d)) return true;
  if (deref(&d) == RC_ERROR) {
    run_error(0, nullptr);
    return false;
  }
  set_slot(args, i, d);
  return true;
}

bool reservation_refused() {
  run_error(0, nullptr);
  return false;
}

int error_with_slot(int number, Addr args, int i) {
  const Descriptor d = slot(args, i);
  run_error(number, &d);
  return SIG_FAIL;
}

uint32_t record_field_count(Addr record) {
  const auto* r = arena_at<RecordBlock>(record);
  // Only the low 16 bits count, read as signed, so 0xFFFF is -1 and yields no fields.
  const int16_t declared = static_cast<int16_t>(arena_at<ProcBlock>(r->constructor.val)->param_count & 0xFFFF);
  // The size test keeps the unsigned subtraction from wrapping when the block is smaller than its
  // header.
  const uint32_t held = r->size >= sizeof(RecordBlock) ? (r->size - sizeof(RecordBlock)) / 8 : 0;
  return declared > 0 ? std::min<uint32_t>(static_cast<uint32_t>(declared), held) : 0;
}

Descriptor record_field_var(Addr record, uint32_t index) {
  return var_desc(record + offsetof(RecordBlock, fields) + 8 * index, record_field_offset(index));
}

}  // namespace ops
