// String concatenation || and list concatenation |||.
#include <cstddef>

#include "interp/errors.h"
#include "operators/operators.h"
#include "operators/routine_args.h"
#include "runtime/blocks.h"
#include "runtime/convert.h"
#include "runtime/lists.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"

using namespace ops;

namespace {
// Joins the strings in slots 1 and 2. The left operand is not copied when
// it already ends at the free end of the string region (and is no
// conversion's), so s := s || t in a loop copies only t.
int join_strings(Addr args, int x_kind) {
  if (!reserve_strings(uint64_t{str_len(slot(args, 1))} + str_len(slot(args, 2)))) return SIG_FAIL;

  const Descriptor x = slot(args, 1), y = slot(args, 2);
  const Region& strings = vm.string_region;
  const bool extend = x_kind == CV_UNCHANGED && strings.contains(x.val) && x.val + str_len(x) == strings.free;
  const Addr start = extend ? x.val : new_string(x.val, str_len(x));
  new_string(y.val, str_len(y));
  set_slot(args, 0, str_desc(str_len(x) + str_len(y), start));
  return SIG_RESULT;
}
}  // namespace

// x || y.
int op_concat(Addr args) {
  if (is_string(slot(args, 1)) && is_string(slot(args, 2))) return join_strings(args, CV_UNCHANGED);
  ConvBuffer left, right;
  const int x_kind = to_string(slot_cell(args, 1), left.addr());
  if (x_kind == CV_FAILED) return error_with_slot(103, args, 1);
  if (to_string(slot_cell(args, 2), right.addr()) == CV_FAILED) return error_with_slot(103, args, 2);
  return join_strings(args, x_kind);
}

// x ||| y: a new list with the elements of x followed by those of y.
int op_list_concat(Addr args) {
  for (int i = 1; i <= 2; ++i)
    if (slot(args, i).tag != TAG_LIST) return error_with_slot(108, args, i);
  for (int i = 1; i <= 2; ++i) {
    const uint32_t n = arena_at<ListBlock>(slot(args, i).val)->size;
    if (copy_list_section(slot_cell(args, i), slot_cell(args, i), 1, n + 1) == RC_ERROR) {
      run_error(0, nullptr);
      return SIG_FAIL;
    }
  }
  // Each copy has exactly one element block: chain them.
  const Descriptor x = slot(args, 1), y = slot(args, 2);
  auto* front = arena_at<ListBlock>(x.val);
  auto* back = arena_at<ListBlock>(y.val);
  arena_at<ListElemBlock>(front->tail.val)->next = back->head;
  arena_at<ListElemBlock>(back->head.val)->prev = front->tail;
  front->size += back->size;
  front->tail = back->tail;
  // The second copy's header is left behind; emptied, it stays a
  // well-formed list until the collector reclaims it.
  back->size = 0;
  back->head = back->tail = null_desc();
  set_slot(args, 0, x);
  return SIG_RESULT;
}
