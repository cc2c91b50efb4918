// The assignment operators :=, <-, :=: and <->. All four store through
// doasgn, so substrings, table elements and keywords behave alike, and all
// produce the (first) variable. The reversible forms suspend once and undo
// their assignments when resumed.
#include "interp/errors.h"
#include "interp/interp.h"
#include "operators/operators.h"
#include "runtime/blocks.h"
#include "runtime/variables.h"

namespace {
Descriptor slot(Addr args, int i) { return load_desc(arg_slot(args, i)); }
void set_slot(Addr args, int i, Descriptor d) { store_desc(arg_slot(args, i), d); }

// Error 111 unless slot i holds a variable; false when the error was
// converted.
bool require_variable(Addr args, int i) {
  const Descriptor d = slot(args, i);
  if (is_variable(d)) return true;
  run_error(111, &d);
  return false;
}

// Replaces the variable in slot i by its value; false after a raised error
// that &error converted.
bool deref_slot(Addr args, int i) {
  Descriptor d = slot(args, i);
  if (deref(&d) == RC_ERROR) {
    run_error(0, nullptr);
    return false;
  }
  set_slot(args, i, d);
  return true;
}

// Assigns and tells whether the operator may go on: RC_FAIL fails quietly,
// RC_ERROR raises the recorded error.
bool assign(Descriptor var, Descriptor value) {
  const int rc = doasgn(var, value);
  if (rc == RC_ERROR) run_error(0, nullptr);
  return rc != RC_ERROR && rc != RC_FAIL;
}

// How far an exchange moves the substring variables in its slots 1 and 2:
// when both are substrings of the string in one variable, replacing the
// earlier one by a value of another length moves the later one.
struct ExchangeShifts {
  int32_t first = 0;   // added to the position of the first variable
  int32_t second = 0;  // added to the position of the second variable
};

ExchangeShifts exchange_shifts(Descriptor x, Descriptor y) {
  ExchangeShifts s;
  if (x.tag != TAG_SUBSTR_VAR || y.tag != TAG_SUBSTR_VAR) return s;
  const SubstrVarBlock* a = arena_at<SubstrVarBlock>(x.val);
  const SubstrVarBlock* b = arena_at<SubstrVarBlock>(y.val);
  if (a->base.val != b->base.val) return s;
  // Lengths are string lengths (below 2^16), so the differences fit.
  const int32_t difference = static_cast<int32_t>(b->length - a->length);
  if (a->position < b->position) s.second = difference;
  if (a->position > b->position) s.first = -difference;
  return s;
}

// Moves the substring variable in slot i by `shift` characters.
void shift_position(Addr args, int i, int32_t shift) {
  if (shift == 0) return;
  SubstrVarBlock* b = arena_at<SubstrVarBlock>(slot(args, i).val);
  b->position += static_cast<uint32_t>(shift);
}

// The common part of :=: and <->: checks both variables, puts the first in
// slot 0 and the second in slot 3, their old values in slots 1 and 2, and
// exchanges the values. False when the operator must fail.
bool exchange(Addr args, ExchangeShifts* shifts) {
  if (!require_variable(args, 1) || !require_variable(args, 2)) return false;
  set_slot(args, 0, slot(args, 1));
  set_slot(args, 3, slot(args, 2));
  *shifts = exchange_shifts(slot(args, 1), slot(args, 2));
  if (!deref_slot(args, 1) || !deref_slot(args, 2)) return false;
  if (!assign(slot(args, 0), slot(args, 2))) return false;
  shift_position(args, 3, shifts->second);
  if (!assign(slot(args, 3), slot(args, 1))) return false;
  shift_position(args, 0, shifts->first);
  return true;
}
}  // namespace

// x := y: slot 1 the variable, slot 2 the value.
int op_assign(Addr args) {
  if (!require_variable(args, 1)) return SIG_FAIL;
  set_slot(args, 0, slot(args, 1));
  return assign(slot(args, 0), slot(args, 2)) ? SIG_RESULT : SIG_FAIL;
}

// x <- y: assigns, suspends the variable, and on resumption puts the old
// value back and fails.
int op_rev_assign(Addr args) {
  if (!require_variable(args, 1)) return SIG_FAIL;
  set_slot(args, 0, slot(args, 1));
  if (!deref_slot(args, 1)) return SIG_FAIL;  // slot 1 keeps the old value
  if (!assign(slot(args, 0), slot(args, 2))) return SIG_FAIL;
  const int signal = interp(GEN_BUILTIN, args);
  if (signal != SIG_RESUME) return signal;
  assign(slot(args, 0), slot(args, 1));
  return SIG_FAIL;
}

// x :=: y: slots 1 and 2 the variables, slot 3 the workspace.
int op_exchange(Addr args) {
  ExchangeShifts shifts;
  return exchange(args, &shifts) ? SIG_RESULT : SIG_FAIL;
}

// x <-> y: exchanges, suspends the first variable, and on resumption
// exchanges back and fails.
int op_rev_exchange(Addr args) {
  ExchangeShifts shifts;
  if (!exchange(args, &shifts)) return SIG_FAIL;
  const int signal = interp(GEN_BUILTIN, args);
  if (signal != SIG_RESUME) return signal;
  if (!assign(slot(args, 0), slot(args, 1))) return SIG_FAIL;
  shift_position(args, 3, -shifts.second);
  if (!assign(slot(args, 3), slot(args, 2))) return SIG_FAIL;
  shift_position(args, 0, -shifts.first);
  return SIG_FAIL;
}
