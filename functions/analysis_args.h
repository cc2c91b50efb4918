// Argument preparation shared by the string analysis functions any, bal,
// find, many, match and upto: csets copied into the routine's own frame, and
// the section of the subject that a function examines.
#pragma once

#include <cstdint>

#include "interp/calling.h"
#include "runtime/blocks.h"

// The 256 member bits of a cset, held by value so that they stay valid
// across suspensions (a collection may move the cset's block meanwhile).
class MemberBits {
 public:
  static MemberBits all();
  static MemberBits only(uint8_t c);
  bool has(uint8_t c) const { return (bytes_[c / 8] >> (c % 8)) & 1u; }

 private:
  friend bool cset_argument(Addr, int, const MemberBits*, MemberBits*);
  uint8_t bytes_[CSET_BYTES] = {};
};

// Converts argument slot i to a cset. A null argument takes *fallback, or,
// when there is none, is error 104 like any other value that does not
// convert. false when the function must fail (a raised error that &error
// converted).
bool cset_argument(Addr args, int i, const MemberBits* fallback, MemberBits* out);

// Positions lo <= hi in the subject string.
struct Section {
  uint32_t lo;
  uint32_t hi;
};

// Prepares the subject s in slot `s_slot` and the bounds i and j in the two
// slots after it: s defaults to &subject (and i then to &pos, otherwise to 1),
// j to 0. A converted s lives in `buffer` and the slot refers to it; the
// function re-reads the subject through the slot at every step. false when
// the function must fail: i or j lies outside s, or an error was raised and
// converted.
bool prepare_section(Addr args, int s_slot, Addr buffer, Section* out);

// The character at position p of the string in slot i.
inline uint8_t char_at(Addr args, int i, uint32_t p) { return load8(load32(arg_slot(args, i) + 4) + p - 1); }
