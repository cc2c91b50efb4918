/*
 * Fills in defaults for null arguments and converts the others, reporting by status code instead
 * of raising. Each function tests for null first, so the default is stored as given and skips the
 * conversion or type check. A failed conversion goes through type_error, which records the error
 * number and the offending descriptor before RC_ERROR is returned.
 */
#include "runtime/defaults.h"

#include "runtime/convert.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"

namespace {
constexpr int ERR_INTEGER_EXPECTED = 101;
constexpr int ERR_STRING_EXPECTED = 103;
constexpr int ERR_CSET_EXPECTED = 104;
constexpr int ERR_FILE_EXPECTED = 105;

int type_error(int number, const Descriptor* offender) {
  record_error(number, offender);
  return RC_ERROR;
}
}  // namespace

int default_cset(const Descriptor* d, Addr* bits_out, Addr bit_buffer, Addr default_bits) {
  if (is_null(*d)) {
    *bits_out = default_bits;
    return RC_DEFAULTED;
  }
  if (to_cset(*d, bits_out, bit_buffer) == CV_FAILED) return type_error(ERR_CSET_EXPECTED, d);
  return RC_OK;
}

int default_file(Descriptor* d, Descriptor default_file) {
  if (is_null(*d)) {
    *d = default_file;
    return RC_DEFAULTED;
  }
  // No conversion to a file is tried, so the whole tag must match, flags included.
  if (d->tag != TAG_FILE) return type_error(ERR_FILE_EXPECTED, d);
  return RC_OK;
}

int default_long(const Descriptor* d, int32_t* out, int32_t default_value) {
  if (is_null(*d)) {
    *out = default_value;
    return RC_DEFAULTED;
  }
  if (to_integer(*d, out) == CV_FAILED) return type_error(ERR_INTEGER_EXPECTED, d);
  return RC_OK;
}

int default_integer(Descriptor* d, int32_t default_value) {
  int32_t i = default_value;
  const int status = default_long(d, &i, default_value);
  // On an error *d keeps the original argument; with a null argument and a default of 5 it becomes
  // the integer 5.
  if (status != RC_ERROR) *d = int_desc(i);
  return status;
}

int default_string(Descriptor* d, Addr buffer, Descriptor default_string) {
  if (is_null(*d)) {
    *d = default_string;
    return RC_DEFAULTED;
  }
  const int status = to_string(d, buffer);
  if (status == CV_FAILED) return type_error(ERR_STRING_EXPECTED, d);
  return status;
}
