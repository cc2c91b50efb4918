// The comparison operators: numeric (= ~= < <= > >=), lexical (== ~== << <<=
// >> >>=) and value identity (=== ~===). Each succeeds with its right
// operand (converted, for the first two families), so that comparisons
// chain, and fails when the relation does not hold.
#include "interp/errors.h"
#include "operators/operators.h"
#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/status.h"

namespace {
Descriptor slot(Addr args, int i) { return load_desc(arg_slot(args, i)); }

enum class Relation { EQ, NE, LT, LE, GT, GE };

// Whether the relation holds for a comparison result (-1, 0, 1, or
// COMPARE_UNORDERED, for which only "not equal" holds).
bool holds(Relation relation, int c) {
  switch (relation) {
    case Relation::EQ: return c == 0;
    case Relation::NE: return c != 0;
    case Relation::LT: return c == -1;
    case Relation::LE: return c == -1 || c == 0;
    case Relation::GT: return c == 1;
    case Relation::GE: return c == 1 || c == 0;
  }
  return false;
}

int numeric(Addr args, Relation relation) {
  Descriptor converted;
  const int c = compare_numbers(slot(args, 1), slot(args, 2), &converted);
  if (c == RC_ERROR) {
    run_error(0, nullptr);
    return SIG_FAIL;
  }
  if (!holds(relation, c)) return SIG_FAIL;
  store_desc(args, converted);
  return SIG_RESULT;
}

// Slot i as a string in `buffer` when it is not one; error 103 naming the
// operand when it does not convert.
bool string_operand(Addr args, int i, Addr buffer, Descriptor* out, int* conversion) {
  *out = slot(args, i);
  *conversion = to_string(out, buffer);
  if (*conversion != CV_FAILED) return true;
  const Descriptor operand = slot(args, i);
  run_error(103, &operand);
  return false;
}

int lexical(Addr args, Relation relation) {
  ConvBuffer x_buffer, y_buffer;
  Descriptor x, y;
  int x_conversion, y_conversion;
  if (!string_operand(args, 1, x_buffer.addr(), &x, &x_conversion) ||
      !string_operand(args, 2, y_buffer.addr(), &y, &y_conversion))
    return SIG_FAIL;
  int c;
  if (relation == Relation::EQ || relation == Relation::NE)
    c = str_len(x) != str_len(y) ? 1 : compare_strings(x, y);
  else
    c = compare_strings(x, y);
  if (!holds(relation, c)) return SIG_FAIL;
  // A converted right operand lives in the buffer: the result is a copy.
  if (y_conversion == CV_CONVERTED) {
    if (reserve_string_space(str_len(y)) == RC_ERROR) {
      run_error(0, nullptr);
      return SIG_FAIL;
    }
    y = str_desc(str_len(y), new_string(y.val, str_len(y)));
  }
  store_desc(args, y);
  return SIG_RESULT;
}

int identity(Addr args, bool want_same) {
  const Descriptor y = slot(args, 2);
  if ((same_value(slot(args, 1), y) != 0) != want_same) return SIG_FAIL;
  store_desc(args, y);
  return SIG_RESULT;
}
}  // namespace

int op_eq_num(Addr args) { return numeric(args, Relation::EQ); }
int op_ne_num(Addr args) { return numeric(args, Relation::NE); }
int op_lt_num(Addr args) { return numeric(args, Relation::LT); }
int op_le_num(Addr args) { return numeric(args, Relation::LE); }
int op_gt_num(Addr args) { return numeric(args, Relation::GT); }
int op_ge_num(Addr args) { return numeric(args, Relation::GE); }

int op_eq_str(Addr args) { return lexical(args, Relation::EQ); }
int op_ne_str(Addr args) { return lexical(args, Relation::NE); }
int op_lt_str(Addr args) { return lexical(args, Relation::LT); }
int op_le_str(Addr args) { return lexical(args, Relation::LE); }
int op_gt_str(Addr args) { return lexical(args, Relation::GT); }
int op_ge_str(Addr args) { return lexical(args, Relation::GE); }

int op_same(Addr args) { return identity(args, true); }
int op_not_same(Addr args) { return identity(args, false); }
