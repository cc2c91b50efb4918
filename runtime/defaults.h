// Argument defaults: a null argument takes the given default (RC_DEFAULTED);
// any other argument is converted (RC_OK, or the to_string result), and one
// that does not convert records the standard type error with the argument as
// offending value and gives RC_ERROR, for the caller to raise. "Null" is
// exactly the null value; an empty string is not null.
#pragma once

#include <cstdint>

#include "runtime/descriptor.h"

// *bits_out = default_bits, or the bits of the converted cset (see to_cset).
// Error 104 "cset expected".
int default_cset(const Descriptor* d, Addr* bits_out, Addr bit_buffer, Addr default_bits);
// *d = default, or *d must be a file. Error 105 "file expected".
int default_file(Descriptor* d, Descriptor default_file);
// *out = default, or the integer of *d. Error 101 "integer expected".
int default_long(const Descriptor* d, int32_t* out, int32_t default_value);
// *d = the integer default, or the integer that *d converts to. Error 101.
int default_integer(Descriptor* d, int32_t default_value);
// *d = default (RC_DEFAULTED), or CV_UNCHANGED / CV_CONVERTED as to_string
// gives. Error 103 "string expected".
int default_string(Descriptor* d, Addr buffer, Descriptor default_string);
