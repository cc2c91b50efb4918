// Construction routines that the instruction loop and start-up call directly
// (counted shape: count = slots after slot 0).
#pragma once

#include <cstdint>

#include "interp/calling.h"

// The fewest slots a new list element block gets.
inline constexpr uint32_t LIST_MIN_SLOTS = 8;

// [x1, ..., xn]: slots 1..count are the elements (possibly variables).
int make_list(int count, Addr args);
// x.f: slot 1 the record (possibly a variable), slot 2 the field number.
int field_ref(int count, Addr args);
// The limit of e \ n: slot 0 the limit value (possibly a variable); on
// success slot 0 holds the positive integer limit.
int limit_routine(int count, Addr args);
