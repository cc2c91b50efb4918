// Name arguments of the file and system functions: a file name, an
// environment variable's name or a command, converted to a string and made
// NUL-terminated for the C library.
#pragma once

#include "interp/calling.h"

// Converts argument slot i in place: afterwards the slot describes the
// characters with a NUL byte after them, counted in its length. A converted
// value lies in `buffer`; so does a string of at most 256 characters, while a
// longer one gets a terminated copy in the string region (which is why the
// slot, which the collector sees, holds it). Error 103 names the argument
// when it does not convert. False after an error that &error converted.
bool name_argument(Addr args, int i, Addr buffer);

// The host text of slot i once name_argument has prepared it. Valid until
// the next reservation of string space.
const char* name_text(Addr args, int i);
