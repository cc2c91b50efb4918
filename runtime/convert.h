// Conversions between values: the routines every operator and built-in uses
// to get the integer, real, number, string or cset it needs.
//
// The value to convert is always a dereferenced descriptor. Conversions never
// raise errors: they answer CV_FAILED and leave the choice of error to the
// caller. Strings they produce live in the caller's conversion buffer (a
// 257-byte ConvBuffer in the arena, see runtime/scratch.h), terminated by a
// zero byte; the descriptor describes the characters only. A caller copies
// such a string into the string region when it must outlive the call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/blocks.h"
#include "runtime/number_syntax.h"

// Results of conversions other than a type code (TC_INTEGER, TC_REAL, ...).
inline constexpr int CV_FAILED = -2;     // the value cannot be converted
inline constexpr int CV_CONVERTED = -3;  // a string was produced in the buffer
inline constexpr int CV_UNCHANGED = -4;  // the value already was a string

// TC_INTEGER with *out set, or CV_FAILED. Reals in the 32-bit range are
// truncated toward zero; strings and csets are read as numbers first.
int to_integer(Descriptor d, int32_t* out);
// TC_REAL with *out set, or CV_FAILED.
int to_real(Descriptor d, double* out);
// TC_INTEGER (out->integer) or TC_REAL (out->real), or CV_FAILED. Nothing is
// allocated: a caller that needs a real value makes one with make_real.
int to_numeric(Descriptor d, NumericValue* out);

// CV_UNCHANGED when *d is a string; for an integer, real or cset, *d becomes
// the string made in `buffer` and the result is CV_CONVERTED; CV_FAILED
// (with *d untouched) for anything else.
int to_string(Descriptor* d, Addr buffer);

// TC_CSET with *bits_out set to the address of 256 member bits, or CV_FAILED.
// A cset gives its own bits; a value that converts to a string gives
// `bit_buffer` (32 bytes of arena memory), cleared and filled with its
// characters. No block is made.
int to_cset(Descriptor d, Addr* bits_out, Addr bit_buffer);

// The position (1 .. n + 1) that p denotes in a string of length n: positive
// p is itself, 0 and negative p count from the right end. CV_FAILED when p
// lies outside -n .. n + 1.
inline int32_t to_position(int32_t p, uint32_t n) {
  const int64_t length = n;
  const int64_t position = p > 0 ? p : length + 1 + p;
  if (p < -length || p > length + 1 || position > INT32_MAX) return CV_FAILED;
  return static_cast<int32_t>(position);
}

// Makes *d's characters available with a zero byte after them; *d then
// describes them with the zero byte counted (length + 1). A string of at most
// 256 characters is copied into `buffer`. A longer one gets string space: it
// stays where it is when it ends at the region's free end, else it is copied
// there; then the zero byte is added. RC_OK, or RC_ERROR when the space cannot
// be had. The reservation may collect: *d must then be a descriptor that the
// collector sees (an argument slot or a gc_temps entry).
int to_c_string(Descriptor* d, Addr buffer);

// A new real value: RC_OK with *out a TAG_REAL descriptor, or RC_ERROR when
// block space cannot be had.
int make_real(double x, Descriptor* out);

// Member bits of a cset: character c is a member when bit (c mod 8) of byte
// (c div 8) is set.
inline Addr cset_bits(Addr cset) { return cset + offsetof(CsetBlock, bits); }
inline bool bits_member(Addr bits, uint32_t c) { return (load8(bits + c / 8) >> (c % 8)) & 1u; }

// The characters of a string descriptor, and the number in a real's block.
inline std::string_view string_chars(Descriptor s) {
  return {reinterpret_cast<const char*>(arena_range(s.val, str_len(s))), str_len(s)};
}
inline double real_of(Descriptor r) { return arena_at<RealBlock>(r.val)->number; }
