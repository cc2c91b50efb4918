// List and record construction, field reference, limitation, the range
// generator, the null tests and explicit dereferencing.
#include "operators/construction.h"

#include <algorithm>

#include "interp/errors.h"
#include "interp/frames.h"
#include "interp/interp.h"
#include "operators/operators.h"
#include "runtime/blocks.h"
#include "runtime/convert.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/variables.h"

namespace {
Descriptor slot(Addr args, int i) { return load_desc(arg_slot(args, i)); }
void set_slot(Addr args, int i, Descriptor d) { store_desc(arg_slot(args, i), d); }

// The value of the descriptor at `a`, dereferenced in place when it is a
// variable; false after a raised error that &error converted.
bool deref_in_place(Addr a) {
  Descriptor d = load_desc(a);
  if (!is_variable(d)) return true;
  if (deref(&d) == RC_ERROR) {
    run_error(0, nullptr);
    return false;
  }
  store_desc(a, d);
  return true;
}

// Reserves block space for `bytes`; false after a raised error that &error
// converted. Requests beyond 32 bits cannot be met either.
bool reserve_blocks(uint64_t bytes) {
  if (reserve_block_space(static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX))) == RC_OK) return true;
  run_error(0, nullptr);
  return false;
}

// Converts slot i to an integer in place; error 101 with the slot otherwise.
bool integer_slot(Addr args, int i, int32_t* out) {
  const Descriptor d = slot(args, i);
  if (to_integer(d, out) != TC_INTEGER) {
    run_error(101, &d);
    return false;
  }
  set_slot(args, i, int_desc(*out));
  return true;
}

// The null tests: slot 0 gets the operand as passed (a variable stays
// assignable); succeed when its value is (or is not) the null value.
int test_null(Addr args, bool want_null) {
  set_slot(args, 0, slot(args, 1));
  if (!deref_in_place(arg_slot(args, 1))) return SIG_FAIL;
  return (slot(args, 1).tag == TAG_NULL) == want_null ? SIG_RESULT : SIG_FAIL;
}
}  // namespace

int make_list(int count, Addr args) {
  const uint32_t n = count > 0 ? static_cast<uint32_t>(count) : 0;
  const uint32_t slots = std::max(n, LIST_MIN_SLOTS);
  if (!reserve_blocks(8ull * slots + 68)) return SIG_FAIL;
  const Addr list = new_list(n);
  const Addr elems = new_list_elem(slots, 0, n);
  const Descriptor elem_desc = block_desc(TAG_LIST_ELEM, elems);
  arena_at<ListBlock>(list)->head = elem_desc;
  arena_at<ListBlock>(list)->tail = elem_desc;
  for (uint32_t i = 1; i <= n; ++i) {
    const Addr a = arg_slot(args, static_cast<int>(i));
    if (!deref_in_place(a)) return SIG_FAIL;
    store_desc(elems + offsetof(ListElemBlock, slots) + 8 * (i - 1), load_desc(a));
  }
  set_slot(args, 0, block_desc(TAG_LIST, list));
  return SIG_RESULT;
}

// The routine of every record constructor: slot 0 the constructor, slots
// 1..count its arguments. Missing fields stay null; surplus arguments are
// ignored.
int make_record(int count, Addr args) {
  const uint32_t m = field_count(slot(args, 0).val);
  if (!reserve_blocks(8ull * m + 24)) return SIG_FAIL;
  const Addr record = new_record(m, slot(args, 0).val);
  const uint32_t given = std::min(count > 0 ? static_cast<uint32_t>(count) : 0, m);
  for (uint32_t i = given; i >= 1; --i) {
    const Addr field = record + offsetof(RecordBlock, fields) + 8 * (i - 1);
    store_desc(field, slot(args, static_cast<int>(i)));
    if (!deref_in_place(field)) return SIG_FAIL;
  }
  set_slot(args, 0, block_desc(TAG_RECORD, record));
  return SIG_RESULT;
}

int field_ref(int, Addr args) {
  if (!deref_in_place(arg_slot(args, 1))) return SIG_FAIL;
  const Descriptor r = slot(args, 1);
  if (r.tag != TAG_RECORD) {
    run_error(107, &r);
    return SIG_FAIL;
  }
  const Addr constructor = arena_at<RecordBlock>(r.val)->constructor.val;
  const int32_t k = field_index(int_val(slot(args, 2)), arena_at<ProcBlock>(constructor)->static_count,
                                field_count(constructor));
  if (k < 0) {
    run_error(207, &r);
    return SIG_FAIL;
  }
  const uint32_t index = static_cast<uint32_t>(k);
  set_slot(args, 0, var_desc(r.val + offsetof(RecordBlock, fields) + 8 * index, record_field_offset(index)));
  return SIG_RESULT;
}

int limit_routine(int, Addr args) {
  if (!deref_in_place(args)) return SIG_FAIL;
  int32_t limit = 0;
  if (!integer_slot(args, 0, &limit)) return SIG_FAIL;
  if (limit < 0) {
    const Descriptor d = slot(args, 0);
    run_error(205, &d);
    return SIG_FAIL;
  }
  return limit == 0 ? SIG_FAIL : SIG_RESULT;
}

// i to j by k: suspends i, i + k, ... while they do not pass j. The range
// also ends where the next value would leave the 32-bit integers.
int op_range(Addr args) {
  int32_t i = 0, j = 0, k = 0;
  if (!integer_slot(args, 1, &i) || !integer_slot(args, 2, &j) || !integer_slot(args, 3, &k)) return SIG_FAIL;
  if (k == 0) {
    const Descriptor d = slot(args, 3);
    run_error(211, &d);
    return SIG_FAIL;
  }
  while (k > 0 ? i <= j : i >= j) {
    set_slot(args, 0, int_desc(i));
    const int signal = interp(GEN_BUILTIN, args);
    if (signal != SIG_RESUME) return signal;
    if (k > 0 ? i > INT32_MAX - k : i < INT32_MIN - k) break;
    i += k;
  }
  return SIG_FAIL;
}

int op_test_null(Addr args) { return test_null(args, true); }

int op_test_nonnull(Addr args) { return test_null(args, false); }

int op_deref_value(Addr args) {
  if (!deref_in_place(arg_slot(args, 1))) return SIG_FAIL;
  set_slot(args, 0, slot(args, 1));
  return SIG_RESULT;
}
