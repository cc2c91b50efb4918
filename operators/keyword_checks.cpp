// Each check receives the keyword block and the dereferenced value, converts
// and validates the value, stores it, and returns RC_OK, RC_FAIL (nothing
// stored) or RC_ERROR (error recorded).
#include "operators/keyword_checks.h"

#include "interp/routines.h"
#include "operators/operators.h"
#include "runtime/convert.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/static_data.h"

namespace {
void set_keyword_value(Addr keyword_block, Descriptor value) {
  arena_at<KeywordVarBlock>(keyword_block)->value = value;
}

void set_check(Addr keyword_block, uint32_t routine) {
  arena_at<KeywordVarBlock>(keyword_block)->assign_check = routine;
}

// RC_OK with *out the integer, or RC_ERROR with error 101 recorded.
int integer_value(Descriptor value, int32_t* out) {
  if (to_integer(value, out) == TC_INTEGER) return RC_OK;
  record_error(101, &value);
  return RC_ERROR;
}

// The integer's low 16 bits read as a signed number.
int32_t low_half_signed(int32_t i) { return static_cast<int16_t>(static_cast<uint16_t>(i & 0xFFFF)); }

int assign_low_half(Addr keyword_block, Descriptor value) {
  int32_t i = 0;
  if (integer_value(value, &i) != RC_OK) return RC_ERROR;
  set_keyword_value(keyword_block, int_desc(low_half_signed(i)));
  return RC_OK;
}
}  // namespace

void init_keyword_checks() {
  set_check(sdata.kw_pos, ROUTINE_ASSIGN_POS);
  set_check(sdata.kw_random, ROUTINE_ASSIGN_RANDOM);
  set_check(sdata.kw_subject, ROUTINE_ASSIGN_SUBJECT);
  set_check(sdata.kw_trace, ROUTINE_ASSIGN_TRACE);
  set_check(sdata.kw_error, ROUTINE_ASSIGN_ERROR);
}

// &pos takes a position in the current subject; one outside it makes the
// assignment fail.
int assign_pos(Addr keyword_block, Descriptor value) {
  int32_t i = 0;
  if (integer_value(value, &i) != RC_OK) return RC_ERROR;
  const int32_t p = to_position(i, str_len(keyword_value(sdata.kw_subject)));
  if (p == CV_FAILED) return RC_FAIL;
  set_keyword_value(keyword_block, int_desc(p));
  return RC_OK;
}

// &subject takes a string (a converted value is copied into the string
// region) and puts &pos back to 1.
int assign_subject(Addr keyword_block, Descriptor value) {
  ConvBuffer buffer;
  const int cv = to_string(&value, buffer.addr());
  if (cv == CV_FAILED) {
    record_error(103, &value);
    return RC_ERROR;
  }
  if (cv == CV_CONVERTED) {
    if (reserve_string_space(str_len(value)) == RC_ERROR) return RC_ERROR;
    value = str_desc(str_len(value), new_string(value.val, str_len(value)));
  }
  set_keyword_value(keyword_block, value);
  set_keyword_value(sdata.kw_pos, int_desc(1));
  return RC_OK;
}

int assign_random(Addr keyword_block, Descriptor value) {
  int32_t i = 0;
  if (integer_value(value, &i) != RC_OK) return RC_ERROR;
  set_keyword_value(keyword_block, int_desc(i));
  return RC_OK;
}

int assign_trace(Addr keyword_block, Descriptor value) { return assign_low_half(keyword_block, value); }

int assign_error(Addr keyword_block, Descriptor value) { return assign_low_half(keyword_block, value); }
