/*
 * Turns argument slots into what the string scanners work on: a copy of a cset's member bits and
 * an ordered pair of positions. Both routines deliver through an out pointer and return false when
 * the caller has to fail. prepare_section also stores the prepared subject back in its slot, which
 * is where char_at reads it later.
 */
#include "functions/analysis_args.h"

#include <algorithm>
#include <cstring>

#include "functions/function_support.h"
#include "operators/scan_environment.h"
#include "runtime/defaults.h"
#include "runtime/scratch.h"

MemberBits MemberBits::all() {
  MemberBits m;
  std::memset(m.bytes_, 0xFF, sizeof m.bytes_);
  return m;
}

MemberBits MemberBits::only(uint8_t c) {
  MemberBits m;
  // Byte c / 8 holds the bit, counted from its low end: '(' is 40, so it sets bit 0 of byte 5.
  m.bytes_[c / 8] = static_cast<uint8_t>(1u << (c % 8));
  return m;
}

bool cset_argument(Addr args, int i, const MemberBits* fallback, MemberBits* out) {
  const Descriptor d = slot(args, i);
  if (fallback && is_null(d)) {
    *out = *fallback;
    return true;
  }
  if (d.tag == TAG_CSET) {
    std::memcpy(out->bytes_, arena_range(cset_bits(d.val), CSET_BYTES), CSET_BYTES);
    return true;
  }
  ConvBuffer bit_buffer;  // only a value converted from a string needs one
  Addr bits = 0;
  if (to_cset(d, &bits, bit_buffer.addr()) == CV_FAILED) {
    raise_on_slot(104, args, i);
    return false;
  }
  // bit_buffer ends with this call, so the bits must be copied out before returning.
  std::memcpy(out->bytes_, arena_range(bits, CSET_BYTES), CSET_BYTES);
  return true;
}

bool prepare_section(Addr args, int s_slot, Addr buffer, Section* out) {
  Descriptor s = slot(args, s_slot);
  const int s_status = default_string(&s, buffer, scan_subject());
  if (s_status == RC_ERROR) return raise_recorded(), false;
  set_slot(args, s_slot, s);

  const Descriptor i_arg = slot(args, s_slot + 1);
  const Descriptor j_arg = slot(args, s_slot + 2);
  int32_t i = 0, j = 0;
  if (default_long(&i_arg, &i, s_status == RC_DEFAULTED ? scan_pos() : 1) == RC_ERROR ||
      default_long(&j_arg, &j, 0) == RC_ERROR)
    return raise_recorded(), false;

  const uint32_t n = str_len(slot(args, s_slot));
  const int32_t from = to_position(i, n);
  const int32_t to = to_position(j, n);
  if (from == CV_FAILED || to == CV_FAILED) return false;
  // The bounds may come in either order: 4 and 2 give lo 2 and hi 4.
  out->lo = static_cast<uint32_t>(std::min(from, to));
  out->hi = static_cast<uint32_t>(std::max(from, to));
  return true;
}
