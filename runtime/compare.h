// Comparison of values: value identity (table keys, set members, the
// identity operators) and the order of strings.
#pragma once

#include "runtime/blocks.h"

// 1 when a and b are the same value: identical descriptors, strings with the
// same characters, reals with equal numbers or csets with the same members;
// else 0. An integer and a real are never the same value.
int same_value(Descriptor a, Descriptor b);

// -1, 0 or 1: the two strings compared character by character as unsigned
// bytes; a proper prefix is less than the longer string.
int compare_strings(Descriptor a, Descriptor b);

// Numeric comparison of a and b, as the numeric comparison operators make
// it: a, then b, is converted with to_numeric (error 102 naming the one that
// does not convert is recorded, and the result is RC_ERROR). Two integers
// are compared as integers and *out becomes the integer b; otherwise both are
// compared as reals and *out becomes a new real holding b's value (RC_ERROR
// when there is no block space for it). The result is -1, 0 or 1 for a less
// than, equal to or greater than b, and COMPARE_UNORDERED when either real is
// not a number, so that no ordering relation holds.
inline constexpr int COMPARE_UNORDERED = 2;
int compare_numbers(Descriptor a, Descriptor b, Descriptor* out);

// The bucket of a table or set that holds elements with hash number `hash`:
// its low 16 bits, unsigned, modulo 37.
inline uint32_t hash_bucket(int32_t hash) { return (static_cast<uint32_t>(hash) & 0xFFFFu) % BUCKET_COUNT; }

// Walks the chain of `table`'s bucket for `hash` (elements in ascending order
// of hash number, signed) and returns the address of the link descriptor (the
// bucket itself or some element's `next`) that leads to the element with that
// hash number and a key that is the same value as `key` (*found = 1), or, when
// there is none, to the point where such an element would be inserted after
// every element whose hash number is less than or equal to `hash` (*found = 0).
Addr locate_table_key(Descriptor table, Descriptor key, int32_t hash, int* found);
