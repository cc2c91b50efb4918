// The total order of values that sorting uses: first by the rank of the
// type, then within a type.
#pragma once

#include "runtime/descriptor.h"

// The rank of a value's type: null 0, integer 1, real 2, string 3, cset 4,
// co-expression 5, file 6, procedure 7, list 8, table 9, set 10, record 11,
// external 12. Anything else (a variable, an internal block) is an internal
// error.
int order(Descriptor d);

// -1, 0 or 1. Values of lower rank come first; strings compare as by
// compare_strings, integers as signed numbers, reals by the sign of their
// difference, csets by compare_csets, null values are all equal, and every
// other kind by the address of its block (creation order in the block
// region).
int anycmp(Descriptor a, Descriptor b);

// -1, 0 or 1: the order of the two csets' member strings (members in
// ascending order), computed on the bit sets.
int compare_csets(Descriptor a, Descriptor b);
