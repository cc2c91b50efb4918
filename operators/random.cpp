// Random selection ?x: a random character of a string or cset, element of a
// list, value of a table, member of a set or field of a record, or a random
// number. Every selection advances &random exactly once.
#include "operators/random.h"

#include <cstddef>

#include "interp/errors.h"
#include "operators/operators.h"
#include "operators/routine_args.h"
#include "runtime/blocks.h"
#include "runtime/convert.h"
#include "runtime/lists.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/static_data.h"
#include "runtime/substrings.h"

using namespace ops;

double random_step() {
  auto* keyword = arena_at<KeywordVarBlock>(sdata.kw_random);
  const uint32_t next = (keyword->value.val * RAND_MULT + RAND_INCR) & 0x7FFFFFFFu;
  keyword->value = int_desc(static_cast<int32_t>(next));
  return next * RAND_SCALE;
}

namespace {
constexpr int WORKSPACE = 2;
static_assert(offsetof(TableBlock, size) == offsetof(SetBlock, size));
static_assert(offsetof(SetElemBlock, next) == offsetof(TableElemBlock, next));

// A random index among n: 0 .. n - 1.
uint32_t random_index(uint32_t n) { return static_cast<uint32_t>(random_step() * n); }

// The element p (from 1) met walking the buckets and chains of a table or
// set, which has at least p elements.
Addr nth_hashed_element(Addr structure, uint32_t buckets, uint32_t p) {
  for (uint32_t b = 0; b < BUCKET_COUNT; ++b) {
    for (Descriptor d = load_desc(structure + buckets + 8 * b); !is_null(d);
         d = load_desc(d.val + offsetof(TableElemBlock, next))) {
      if (--p == 0) return d.val;
    }
  }
  return 0;
}

int random_character(Addr args) {
  const uint32_t n = str_len(slot(args, 1));
  if (n == 0) return SIG_FAIL;
  if (!reserve_blocks(sizeof(SubstrVarBlock))) return SIG_FAIL;
  const uint32_t p = random_index(n) + 1;
  set_slot(args, 0, make_substring(slot(args, WORKSPACE), slot(args, 1), p, 1));
  return SIG_RESULT;
}

int random_member_char(Addr args) {
  ConvBuffer buffer;
  Descriptor members = slot(args, 1);
  to_string(&members, buffer.addr());
  const uint32_t n = str_len(members);
  if (n == 0) return SIG_FAIL;
  if (!reserve_strings(1)) return SIG_FAIL;
  set_slot(args, 0, str_desc(1, new_string(members.val + random_index(n), 1)));
  return SIG_RESULT;
}

int random_element(Addr args) {
  const Addr list = slot(args, 1).val;
  const uint32_t n = arena_at<ListBlock>(list)->size;
  if (n == 0) return SIG_FAIL;
  set_slot(args, 0, list_element_var(list, random_index(n) + 1));
  return SIG_RESULT;
}

int random_hashed(Addr args, bool table) {
  const Addr structure = slot(args, 1).val;
  const uint32_t n = load32(structure + offsetof(TableBlock, size));
  if (n == 0) return SIG_FAIL;
  const Addr elem = nth_hashed_element(structure, table ? offsetof(TableBlock, buckets) : offsetof(SetBlock, buckets),
                                       random_index(n) + 1);
  if (elem == 0) return SIG_FAIL;  // a size that its chains do not bear out
  if (table)
    set_slot(args, 0, var_desc(elem + offsetof(TableElemBlock, value), TABLE_ELEM_VALUE_OFFSET));
  else
    set_slot(args, 0, arena_at<SetElemBlock>(elem)->member);
  return SIG_RESULT;
}

int random_field(Addr args) {
  const Addr record = slot(args, 1).val;
  const uint32_t n = record_field_count(record);
  if (n == 0) return SIG_FAIL;
  set_slot(args, 0, record_field_var(record, random_index(n)));
  return SIG_RESULT;
}

// ?n: an integer from 1 to n, or a real in [0, 1) for ?0.
int random_number(Addr args) {
  int32_t n = 0;
  if (to_integer(slot(args, 1), &n) != TC_INTEGER) return error_with_slot(113, args, 1);
  if (n < 0) return error_with_slot(205, args, 1);
  if (n == 0) {
    Descriptor r;
    if (make_real(random_step(), &r) == RC_ERROR) {
      run_error(0, nullptr);
      return SIG_FAIL;
    }
    set_slot(args, 0, r);
    return SIG_RESULT;
  }
  set_slot(args, 0, int_desc(static_cast<int32_t>(random_index(static_cast<uint32_t>(n)) + 1)));
  return SIG_RESULT;
}
}  // namespace

// ?x: slot 1 x (possibly a variable), slot 2 the workspace.
int op_random_element(Addr args) {
  if (!keep_operand(args, WORKSPACE)) return SIG_FAIL;
  if (is_string(slot(args, 1))) return random_character(args);
  switch (slot(args, 1).tag) {
    case TAG_CSET: return random_member_char(args);
    case TAG_LIST: return random_element(args);
    case TAG_TABLE: return random_hashed(args, true);
    case TAG_SET: return random_hashed(args, false);
    case TAG_RECORD: return random_field(args);
    default: return random_number(args);
  }
}
