// Subscripts x[i] and sections x[i:j]. On a string held in a variable they
// produce substring trapped variables, so that the result can be assigned
// to; on lists, tables and records, variables for the element, the table
// value or the field.
#include <algorithm>
#include <cstddef>

#include "interp/errors.h"
#include "operators/operators.h"
#include "operators/routine_args.h"
#include "runtime/blocks.h"
#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/hashing.h"
#include "runtime/lists.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/substrings.h"

using namespace ops;

namespace {
constexpr int SUBSCRIPT_WORKSPACE = 3;
constexpr int SECTION_WORKSPACE = 4;

// The integer in slot i, or error 101 naming the slot.
bool integer_operand(Addr args, int i, int32_t* out) {
  const Descriptor d = slot(args, i);
  if (is_integer(d)) {
    *out = int_val(d);
    return true;
  }
  if (to_integer(d, out) == TC_INTEGER) return true;
  error_with_slot(101, args, i);
  return false;
}

// The position of a single element (1 .. n) that p denotes among n, or 0.
uint32_t element_position(int32_t p, uint32_t n) {
  const int32_t q = to_position(p, n);
  return q == CV_FAILED || static_cast<uint32_t>(q) == n + 1 ? 0 : static_cast<uint32_t>(q);
}

// make_substring, with its commonest case inline: a string in a plain
// variable.
Descriptor substring_of(Descriptor operand, Descriptor value, uint32_t i, uint32_t n) {
  if (is_plain_variable(operand)) return block_desc(TAG_SUBSTR_VAR, new_substr_var(n, i, operand));
  return make_substring(operand, value, i, n);
}

// Character p of a string converted into a buffer, as a new string.
int converted_character(Addr args, Descriptor text, uint32_t p) {
  if (!reserve_strings(1)) return SIG_FAIL;
  set_slot(args, 0, str_desc(1, new_string(text.val + p - 1, 1)));
  return SIG_RESULT;
}

int subscript_string(Addr args, Descriptor text, int kind) {
  int32_t i = 0;
  if (!integer_operand(args, 2, &i)) return SIG_FAIL;
  const uint32_t p = element_position(i, str_len(text));
  if (p == 0) return SIG_FAIL;
  if (kind == CV_CONVERTED) return converted_character(args, text, p);
  if (!reserve_blocks(sizeof(SubstrVarBlock))) return SIG_FAIL;
  set_slot(args, 0, substring_of(slot(args, SUBSCRIPT_WORKSPACE), slot(args, 1), p, 1));
  return SIG_RESULT;
}

int subscript_list(Addr args) {
  int32_t i = 0;
  if (!integer_operand(args, 2, &i)) return SIG_FAIL;
  const Addr list = slot(args, 1).val;
  const uint32_t p = element_position(i, arena_at<ListBlock>(list)->size);
  if (p == 0) return SIG_FAIL;
  set_slot(args, 0, list_element_var(list, p));
  return SIG_RESULT;
}

// A variable for the value of key i: the element's value when the key is
// present, else a table-element trapped variable that inserts the key when
// assigned to.
int subscript_table(Addr args) {
  if (!reserve_blocks(sizeof(TableElemVarBlock))) return SIG_FAIL;
  const Descriptor table = slot(args, 1), key = slot(args, 2);
  const int32_t hash = hash_value(key);
  int found = 0;
  const Addr link = locate_table_key(table, key, hash, &found);
  if (found) {
    const Addr elem = load_desc(link).val;
    set_slot(args, 0, var_desc(elem + offsetof(TableElemBlock, value), TABLE_ELEM_VALUE_OFFSET));
  } else {
    set_slot(args, 0, block_desc(TAG_TABLE_ELEM_VAR, new_table_elem_var(table, key, hash)));
  }
  return SIG_RESULT;
}

int subscript_record(Addr args) {
  int32_t i = 0;
  if (!integer_operand(args, 2, &i)) return SIG_FAIL;
  const Addr record = slot(args, 1).val;
  const uint32_t p = element_position(i, record_field_count(record));
  if (p == 0) return SIG_FAIL;
  set_slot(args, 0, record_field_var(record, p - 1));
  return SIG_RESULT;
}

// Both positions of a section among n, in ascending order; false when
// either is out of range.
bool section_bounds(int32_t i, int32_t j, uint32_t n, uint32_t* from, uint32_t* to) {
  const int32_t p1 = to_position(i, n), p2 = to_position(j, n);
  if (p1 == CV_FAILED || p2 == CV_FAILED) return false;
  *from = static_cast<uint32_t>(std::min(p1, p2));
  *to = static_cast<uint32_t>(std::max(p1, p2));
  return true;
}

// x[i:j] on a value that is not a string: its string image, taken apart
// into a new string, or error 110.
int section_of_converted(Addr args, int32_t i, int32_t j) {
  ConvBuffer buffer;
  uint32_t from = 0, to = 0;
  Descriptor text = slot(args, 1);
  if (to_string(&text, buffer.addr()) == CV_FAILED) return error_with_slot(110, args, 1);
  if (!section_bounds(i, j, str_len(text), &from, &to)) return SIG_FAIL;
  const uint32_t n = to - from;
  if (!reserve_strings(n)) return SIG_FAIL;
  set_slot(args, 0, str_desc(n, new_string(text.val + from - 1, n)));
  return SIG_RESULT;
}
}  // namespace

// x[i]: slot 1 x (possibly a variable), slot 2 i, slot 3 the workspace.
int op_subscript(Addr args) {
  if (!keep_operand(args, SUBSCRIPT_WORKSPACE)) return SIG_FAIL;
  Descriptor text = slot(args, 1);
  if (is_string(text)) return subscript_string(args, text, CV_UNCHANGED);
  // Structures have no string image: they need no conversion buffer.
  switch (text.tag) {
    case TAG_LIST: return subscript_list(args);
    case TAG_TABLE: return subscript_table(args);
    case TAG_RECORD: return subscript_record(args);
    default: break;
  }
  ConvBuffer buffer;
  const int kind = to_string(&text, buffer.addr());
  if (kind != CV_FAILED) return subscript_string(args, text, kind);
  return error_with_slot(114, args, 1);
}

// x[i:j]: slot 1 x (possibly a variable), slots 2 and 3 the bounds, slot 4
// the workspace.
int op_section(Addr args) {
  if (!reserve_blocks(sizeof(SubstrVarBlock))) return SIG_FAIL;
  int32_t i = 0, j = 0;
  if (!integer_operand(args, 2, &i) || !integer_operand(args, 3, &j)) return SIG_FAIL;
  if (!keep_operand(args, SECTION_WORKSPACE)) return SIG_FAIL;
  uint32_t from = 0, to = 0;
  if (slot(args, 1).tag == TAG_LIST) {
    if (!section_bounds(i, j, arena_at<ListBlock>(slot(args, 1).val)->size, &from, &to)) return SIG_FAIL;
    if (copy_list_section(slot_cell(args, 1), slot_cell(args, 0), from, to) == RC_ERROR) {
      run_error(0, nullptr);
      return SIG_FAIL;
    }
    return SIG_RESULT;
  }
  const Descriptor text = slot(args, 1);
  if (!is_string(text)) return section_of_converted(args, i, j);
  if (!section_bounds(i, j, str_len(text), &from, &to)) return SIG_FAIL;
  set_slot(args, 0, substring_of(slot(args, SECTION_WORKSPACE), text, from, to - from));
  return SIG_RESULT;
}
