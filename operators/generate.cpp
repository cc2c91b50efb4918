// Element generation !x: the characters of a string, the lines of a file,
// the elements of a list, the values of a table, the fields of a record and
// the members of a set, each suspended in turn.
//
// Nothing is held across a suspension but indexes: block addresses are kept
// in argument slots, which the collector updates, and re-read on resumption.
#include <cstddef>

#include "interp/errors.h"
#include "interp/interp.h"
#include "operators/file_lines.h"
#include "operators/operators.h"
#include "operators/routine_args.h"
#include "runtime/blocks.h"
#include "runtime/convert.h"
#include "runtime/lists.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/substrings.h"

using namespace ops;

namespace {
constexpr int WORKSPACE = 2;
static_assert(offsetof(SetElemBlock, next) == offsetof(TableElemBlock, next));

// Suspends slot 0; true when the generator is resumed, else *signal is the
// signal to return.
bool suspend(Addr args, int* signal) {
  *signal = interp(GEN_BUILTIN, args);
  return *signal == SIG_RESUME;
}

// The characters of the string in a variable (or of a plain string) as
// substrings, re-reading the variable after each one: the generator sees
// the variable's current value and stops at its current length.
int generate_string(Addr args) {
  for (uint32_t i = 1; i <= str_len(slot(args, 1)); ++i) {
    if (!reserve_blocks(sizeof(SubstrVarBlock))) return SIG_FAIL;
    set_slot(args, 0, make_substring(slot(args, WORKSPACE), slot(args, 1), i, 1));
    int signal = 0;
    if (!suspend(args, &signal)) return signal;
    set_slot(args, 1, slot(args, WORKSPACE));
    if (!deref_slot(args, 1)) return SIG_FAIL;
    if (!is_string(slot(args, 1))) return error_with_slot(103, args, 1);
  }
  return SIG_FAIL;
}

// The characters of a number or cset converted to a string in `text`.
int generate_converted(Addr args, Descriptor text) {
  for (uint32_t i = 0; i < str_len(text); ++i) {
    if (!reserve_strings(1)) return SIG_FAIL;
    set_slot(args, 0, str_desc(1, new_string(text.val + i, 1)));
    int signal = 0;
    if (!suspend(args, &signal)) return signal;
  }
  return SIG_FAIL;
}

// Variables for the elements, block by block; slot 1 holds the current
// element block.
int generate_list(Addr args) {
  set_slot(args, 1, arena_at<ListBlock>(slot(args, 1).val)->head);
  while (slot(args, 1).tag == TAG_LIST_ELEM) {
    for (uint32_t k = 0; k < block_elements(slot(args, 1).val); ++k) {
      const Addr block = slot(args, 1).val;
      const uint32_t s = element_slot(block, k);
      set_slot(args, 0, var_desc(list_slot_address(block, s), list_slot_offset(s)));
      int signal = 0;
      if (!suspend(args, &signal)) return signal;
    }
    set_slot(args, 1, arena_at<ListElemBlock>(slot(args, 1).val)->next);
  }
  return SIG_FAIL;
}

// Variables for the values of a table (members of a set), bucket by bucket
// and along each chain; the workspace holds the current element.
int generate_hashed(Addr args, bool table) {
  const uint32_t buckets = table ? offsetof(TableBlock, buckets) : offsetof(SetBlock, buckets);
  const uint32_t elem_tag = table ? TAG_TABLE_ELEM : TAG_SET_ELEM;
  for (uint32_t b = 0; b < BUCKET_COUNT; ++b) {
    set_slot(args, WORKSPACE, load_desc(slot(args, 1).val + buckets + 8 * b));
    while (slot(args, WORKSPACE).tag == elem_tag) {
      const Addr elem = slot(args, WORKSPACE).val;
      if (table)
        set_slot(args, 0, var_desc(elem + offsetof(TableElemBlock, value), TABLE_ELEM_VALUE_OFFSET));
      else
        set_slot(args, 0, arena_at<SetElemBlock>(elem)->member);
      int signal = 0;
      if (!suspend(args, &signal)) return signal;
      // Table and set elements keep their link at the same offset.
      set_slot(args, WORKSPACE, load_desc(slot(args, WORKSPACE).val + offsetof(TableElemBlock, next)));
    }
  }
  return SIG_FAIL;
}

int generate_fields(Addr args) {
  for (uint32_t i = 0; i < record_field_count(slot(args, 1).val); ++i) {
    set_slot(args, 0, record_field_var(slot(args, 1).val, i));
    int signal = 0;
    if (!suspend(args, &signal)) return signal;
  }
  return SIG_FAIL;
}
}  // namespace

// !x: slot 1 x (possibly a variable), slot 2 the workspace.
int op_gen_elements(Addr args) {
  if (!keep_operand(args, WORKSPACE)) return SIG_FAIL;
  ConvBuffer buffer;
  Descriptor text = slot(args, 1);
  const int kind = to_string(&text, buffer.addr());
  if (kind == CV_UNCHANGED) return generate_string(args);
  if (kind == CV_CONVERTED) return generate_converted(args, text);
  switch (slot(args, 1).tag) {
    case TAG_FILE: return generate_file_lines(args);
    case TAG_LIST: return generate_list(args);
    case TAG_TABLE: return generate_hashed(args, true);
    case TAG_SET: return generate_hashed(args, false);
    case TAG_RECORD: return generate_fields(args);
    default: return error_with_slot(116, args, 1);
  }
}
