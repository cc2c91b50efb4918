// String construction: left, right, center, repl, reverse and trim. Each
// converts its arguments, reserves the bytes of its result, re-reads the
// argument slots (the reservation may have moved their characters) and
// builds the result in the string region.
#include <algorithm>
#include <cstring>

#include "functions/builtins.h"
#include "functions/function_support.h"
#include "runtime/defaults.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/static_data.h"

namespace {
// The longest result repl may build.
constexpr uint64_t REPL_MAX = 2097151;

enum class Justify { LEFT, RIGHT, CENTER };

// Lays the pad over out[from, to) so that its characters line up with the
// left edge of the field (out[k] = pad[k mod L]).
void pad_from_left(uint8_t* out, uint32_t from, uint32_t to, const uint8_t* pad, uint32_t pad_len) {
  for (uint32_t k = from; k < to; ++k) out[k] = pad[k % pad_len];
}

// Lays the pad over out[from, to) so that the field of width n ends with the
// pad's last character.
void pad_from_right(uint8_t* out, uint32_t from, uint32_t to, uint32_t n, const uint8_t* pad, uint32_t pad_len) {
  for (uint32_t k = from; k < to; ++k) out[k] = pad[pad_len - 1 - (n - 1 - k) % pad_len];
}

// Fills the n-byte field at `out` with s1 justified over the pad.
void justify_into(Justify how, uint8_t* out, uint32_t n, Descriptor s1, Descriptor pad) {
  const uint32_t m = str_len(s1), pad_len = str_len(pad);
  const uint8_t* p = arena_range(pad.val, pad_len);
  const uint8_t* s = arena_range(s1.val, m);
  switch (how) {
    case Justify::LEFT:
      pad_from_right(out, 0, n, n, p, pad_len);
      std::memcpy(out, s, std::min(m, n));
      break;
    case Justify::RIGHT:
      pad_from_left(out, 0, n, p, pad_len);
      if (m >= n)
        std::memcpy(out, s + (m - n), n);
      else
        std::memcpy(out + (n - m), s, m);
      break;
    case Justify::CENTER:
      pad_from_left(out, 0, n / 2, p, pad_len);
      pad_from_right(out, n / 2, n, n, p, pad_len);
      if (m <= n)
        std::memcpy(out + (n - m) / 2, s, m);
      else
        std::memcpy(out, s + (m - n + 1) / 2, n);
      break;
  }
}

// left, right and center (s1, i, s2): s1 in a field of i characters, padded
// with s2 (default, and instead of an empty s2, a blank). The arguments are
// converted in place.
int justify(Justify how, Addr args) {
  ConvBuffer s1_buffer, pad_buffer;
  if (!string_slot(args, 1, s1_buffer.addr())) return SIG_FAIL;
  Descriptor width = slot(args, 2);
  if (default_integer(&width, 1) == RC_ERROR) return raise_recorded();
  set_slot(args, 2, width);
  if (int_val(width) < 0) return raise_on_slot(205, args, 2);
  Descriptor pad = slot(args, 3);
  if (default_string(&pad, pad_buffer.addr(), sdata.blank) == RC_ERROR) return raise_recorded();
  set_slot(args, 3, pad);

  const auto n = static_cast<uint32_t>(int_val(width));
  if (reserve_string_space(n) == RC_ERROR) return raise_recorded();
  const Addr field = new_string_space(n);
  pad = slot(args, 3);
  if (str_len(pad) == 0) pad = sdata.blank;
  if (n > 0) justify_into(how, arena_range(field, n), n, slot(args, 1), pad);
  return result(args, str_desc(n, field));
}
}  // namespace

int fn_left(Addr args) { return justify(Justify::LEFT, args); }
int fn_right(Addr args) { return justify(Justify::RIGHT, args); }
int fn_center(Addr args) { return justify(Justify::CENTER, args); }

// repl(s, i): i copies of s, laid one after another in the string region.
int fn_repl(Addr args) {
  ConvBuffer buffer;
  if (!string_slot(args, 1, buffer.addr())) return SIG_FAIL;
  int32_t count = 0;
  if (!integer_of_slot(args, 2, &count)) return SIG_FAIL;
  if (count < 0) return raise_on_slot(205, args, 2);
  const uint64_t total = uint64_t{str_len(slot(args, 1))} * static_cast<uint64_t>(count);
  // Zero copies, or copies of nothing, make the empty string.
  if (total == 0) return result(args, sdata.empty_string);
  if (total > REPL_MAX) return raise_plain(205);
  if (reserve_string_space(static_cast<uint32_t>(total)) == RC_ERROR) return raise_recorded();
  const Descriptor s = slot(args, 1);
  const Addr first = new_string(s.val, str_len(s));
  for (int32_t k = 1; k < count; ++k) new_string(s.val, str_len(s));
  return result(args, str_desc(static_cast<uint32_t>(total), first));
}

// reverse(s): a reversed copy of s.
int fn_reverse(Addr args) {
  ConvBuffer buffer;
  if (!string_slot(args, 1, buffer.addr())) return SIG_FAIL;
  if (reserve_string_space(str_len(slot(args, 1))) == RC_ERROR) return raise_recorded();
  const Descriptor s = slot(args, 1);
  const uint32_t n = str_len(s);
  const Addr copy = new_string(s.val, n);
  uint8_t* chars = arena_range(copy, n);
  std::reverse(chars, chars + n);
  return result(args, str_desc(n, copy));
}

// trim(s, c): a copy of s without its trailing characters that belong to c
// (default: the blank). The characters cut off stay allocated behind it.
int fn_trim(Addr args) {
  ConvBuffer buffer;
  if (!string_slot(args, 1, buffer.addr())) return SIG_FAIL;
  if (reserve_string_space(str_len(slot(args, 1))) == RC_ERROR) return raise_recorded();
  const Descriptor s = slot(args, 1);
  uint32_t n = str_len(s);
  const Addr copy = new_string(s.val, n);

  const Addr blank_bits = scratch_take(CSET_BYTES);
  std::memset(arena_range(blank_bits, CSET_BYTES), 0, CSET_BYTES);
  store8(blank_bits + ' ' / 8, 1u << (' ' % 8));
  const Addr bit_buffer = scratch_take(CSET_BYTES);
  Addr bits = 0;
  const Descriptor chars_arg = slot(args, 2);
  const int status = default_cset(&chars_arg, &bits, bit_buffer, blank_bits);
  if (status != RC_ERROR)
    while (n > 0 && bits_member(bits, load8(copy + n - 1))) --n;
  scratch_release(blank_bits);
  if (status == RC_ERROR) return raise_recorded();
  return result(args, str_desc(n, copy));
}
