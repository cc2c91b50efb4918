// Type and conversion functions: type, integer, real, numeric, string, cset,
// proc, and abs, char and ord.
//
// The conversion functions raise no type error: a value that does not
// convert makes them fail. Only a lack of storage is raised.
#include <cmath>
#include <cstring>

#include "functions/builtins.h"
#include "functions/function_support.h"
#include "functions/type_names.h"
#include "interp/invoke.h"
#include "runtime/defaults.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"

namespace {
// A new real value in slot 0; SIG_FAIL after a raised storage error.
int real_result(Addr args, double x) {
  Descriptor r;
  if (make_real(x, &r) == RC_ERROR) return raise_recorded();
  return result(args, r);
}
}  // namespace

int fn_type(Addr args) { return result(args, type_name_of(slot(args, 1))); }

int fn_integer(Addr args) {
  int32_t i = 0;
  if (to_integer(slot(args, 1), &i) == CV_FAILED) return SIG_FAIL;
  return result(args, int_desc(i));
}

int fn_real(Addr args) {
  const Descriptor x = slot(args, 1);
  if (x.tag == TAG_REAL) return result(args, x);
  double r = 0;
  if (to_real(x, &r) == CV_FAILED) return SIG_FAIL;
  return real_result(args, r);
}

int fn_numeric(Addr args) {
  NumericValue v;
  if (to_numeric(slot(args, 1), &v) == CV_FAILED) return SIG_FAIL;
  if (v.is_integer) return result(args, int_desc(v.integer));
  return real_result(args, v.real);
}

int fn_string(Addr args) {
  ConvBuffer buffer;
  Descriptor s = slot(args, 1);
  const int status = to_string(&s, buffer.addr());
  if (status == CV_FAILED) return SIG_FAIL;
  if (status == CV_UNCHANGED) return result(args, s);
  if (reserve_string_space(str_len(s)) == RC_ERROR) return raise_recorded();
  return result(args, str_desc(str_len(s), new_string(s.val, str_len(s))));
}

int fn_cset(Addr args) {
  if (reserve_block_space(sizeof(CsetBlock)) == RC_ERROR) return raise_recorded();
  const Descriptor x = slot(args, 1);
  if (x.tag == TAG_CSET) return result(args, x);
  const Addr bit_buffer = scratch_take(CSET_BYTES);
  Addr bits = 0;
  const bool converts = to_cset(x, &bits, bit_buffer) != CV_FAILED;
  if (converts) {
    const Addr c = new_cset();
    arena_move(cset_bits(c), bits, CSET_BYTES);
    set_slot(args, 0, block_desc(TAG_CSET, c));
  }
  scratch_release(bit_buffer);
  return converts ? SIG_RESULT : SIG_FAIL;
}

// proc(x, i): x when it is a procedure, else the procedure that the string x
// names for i arguments (default 1).
int fn_proc(Addr args) {
  const Descriptor x = slot(args, 1);
  if (x.tag == TAG_PROC) return result(args, x);
  Descriptor arity = slot(args, 2);
  if (default_integer(&arity, 1) == RC_ERROR) return raise_recorded();
  ConvBuffer buffer;
  Descriptor name = x;
  if (to_string(&name, buffer.addr()) == CV_FAILED) return SIG_FAIL;
  if (string_to_procedure(&name, int_val(arity)) != TC_PROC) return SIG_FAIL;
  return result(args, name);
}

// abs(x): the absolute value; the most negative integer has none in 32 bits
// and is an integer overflow, as its negation is.
int fn_abs(Addr args) {
  NumericValue v;
  if (to_numeric(slot(args, 1), &v) == CV_FAILED) return raise_on_slot(102, args, 1);
  if (!v.is_integer) return real_result(args, std::fabs(v.real));
  if (v.integer == INT32_MIN) return raise_on_slot(203, args, 1);
  return result(args, int_desc(v.integer < 0 ? -v.integer : v.integer));
}

// char(i): the one-character string with code i.
int fn_char(Addr args) {
  int32_t code = 0;
  if (!integer_of_slot(args, 1, &code)) return SIG_FAIL;
  if (code < 0 || code > 255) return raise_on_slot(205, args, 1);
  if (reserve_string_space(1) == RC_ERROR) return raise_recorded();
  const auto c = static_cast<uint8_t>(code);
  return result(args, str_desc(1, new_string_from_host(&c, 1)));
}

// ord(s): the code of the one character of s (converted in place).
int fn_ord(Addr args) {
  ConvBuffer buffer;
  if (!string_slot(args, 1, buffer.addr())) return SIG_FAIL;
  const Descriptor s = slot(args, 1);
  if (str_len(s) != 1) return raise_on_slot(205, args, 1);
  return result(args, int_desc(load8(s.val)));
}
