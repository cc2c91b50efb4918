// Hash numbers of values and the walks along the 37-bucket chains of sets
// (tables: locate_table_key in runtime/compare.h).
//
// An element with hash number h lies in bucket hash_bucket(h); within a
// chain the elements stand in ascending order of hash number (signed), and
// elements with equal hash numbers in the order of their insertion.
#pragma once

#include <cstdint>

#include "runtime/descriptor.h"

// The hash number of a value:
//   string   the sum of its first 10 characters (unsigned) plus the low 8
//            bits of its length
//   integer  the integer
//   real     the real truncated toward zero; one outside the 32-bit range
//            is reduced modulo 2^32 first (infinities and NaN give 0)
//   cset     the exclusive or of the sixteen 16-bit words of its bit set,
//            sign-extended
//   other    its type code (all lists alike, all records alike, ...)
int32_t hash_value(Descriptor d);

// 1 when the set chain that starts at the link descriptor `first` (a bucket
// or an element's `next`) holds a member that is the same value as the
// member of the set element `elem`, with the same hash number; else 0. The
// walk stops at the first element with a greater hash number.
int find_in_chain(Descriptor first, Addr elem);

// The address of the link descriptor in `set` (the bucket or some element's
// `next`) that leads to the element with hash number `hash` and a member
// that is the same value as `member` (*found = 1), or, when there is none,
// to the place where such a member would be inserted after every element
// whose hash number is less than or equal to `hash` (*found = 0).
Addr locate_set_member(Descriptor set, Descriptor member, int32_t hash, int* found);
