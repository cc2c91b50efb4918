// The string analysis functions any, bal, find, many, match and upto. Each
// examines a section of a string (by default the rest of &subject from
// &pos) and produces positions in it; find, upto and bal generate them one
// at a time. The string is re-read through its argument slot at every step,
// because a collection during a suspension may move it.
#include <cstdint>

#include "functions/analysis_args.h"
#include "functions/builtins.h"
#include "functions/function_support.h"
#include "interp/interp.h"
#include "runtime/scratch.h"

namespace {
// Suspends position p; SIG_RESUME means go on, any other signal must be
// returned at once.
int suspend_position(Addr args, uint32_t p) {
  set_slot(args, 0, int_desc(static_cast<int32_t>(p)));
  return interp(GEN_BUILTIN, args);
}

// Whether the string in slot `pattern` occurs in the string in slot
// `subject` at position p (the caller has checked that it fits).
bool occurs_at(Addr args, int pattern, int subject, uint32_t p) {
  const Descriptor s1 = slot(args, pattern);
  const Descriptor s2 = slot(args, subject);
  const uint32_t n = str_len(s1);
  for (uint32_t k = 0; k < n; ++k)
    if (load8(s1.val + k) != load8(s2.val + p - 1 + k)) return false;
  return true;
}
}  // namespace

// any(c, s, i, j): lo + 1 when the character at lo is in c.
int fn_any(Addr args) {
  MemberBits c;
  ConvBuffer buffer;
  Section sec;
  if (!cset_argument(args, 1, nullptr, &c) || !prepare_section(args, 2, buffer.addr(), &sec)) return SIG_FAIL;
  if (sec.lo == sec.hi || !c.has(char_at(args, 2, sec.lo))) return SIG_FAIL;
  return result(args, int_desc(static_cast<int32_t>(sec.lo + 1)));
}

// many(c, s, i, j): the position after the run of characters in c that
// starts at lo.
int fn_many(Addr args) {
  MemberBits c;
  ConvBuffer buffer;
  Section sec;
  if (!cset_argument(args, 1, nullptr, &c) || !prepare_section(args, 2, buffer.addr(), &sec)) return SIG_FAIL;
  if (sec.lo == sec.hi || !c.has(char_at(args, 2, sec.lo))) return SIG_FAIL;
  uint32_t p = sec.lo + 1;
  while (p < sec.hi && c.has(char_at(args, 2, p))) ++p;
  return result(args, int_desc(static_cast<int32_t>(p)));
}

// match(s1, s2, i, j): lo + length(s1) when the section begins with s1.
int fn_match(Addr args) {
  ConvBuffer pattern_buffer, buffer;
  Section sec;
  if (!string_slot(args, 1, pattern_buffer.addr()) || !prepare_section(args, 2, buffer.addr(), &sec))
    return SIG_FAIL;
  const uint32_t n = str_len(slot(args, 1));
  if (n > sec.hi - sec.lo || !occurs_at(args, 1, 2, sec.lo)) return SIG_FAIL;
  return result(args, int_desc(static_cast<int32_t>(sec.lo + n)));
}

// find(s1, s2, i, j): generates the positions of s1 within the section.
int fn_find(Addr args) {
  ConvBuffer pattern_buffer, buffer;
  Section sec;
  if (!string_slot(args, 1, pattern_buffer.addr()) || !prepare_section(args, 2, buffer.addr(), &sec))
    return SIG_FAIL;
  const uint32_t n = str_len(slot(args, 1));
  for (uint32_t p = sec.lo; p + n <= sec.hi; ++p) {
    if (!occurs_at(args, 1, 2, p)) continue;
    const int signal = suspend_position(args, p);
    if (signal != SIG_RESUME) return signal;
  }
  return SIG_FAIL;
}

// upto(c, s, i, j): generates the positions of characters in c.
int fn_upto(Addr args) {
  MemberBits c;
  ConvBuffer buffer;
  Section sec;
  if (!cset_argument(args, 1, nullptr, &c) || !prepare_section(args, 2, buffer.addr(), &sec)) return SIG_FAIL;
  for (uint32_t p = sec.lo; p < sec.hi; ++p) {
    if (!c.has(char_at(args, 2, p))) continue;
    const int signal = suspend_position(args, p);
    if (signal != SIG_RESUME) return signal;
  }
  return SIG_FAIL;
}

// bal(c1, c2, c3, s, i, j): generates the positions of characters in c1
// before which the section is balanced with respect to the openers c2 and
// the closers c3; a closer without its opener ends the generation.
int fn_bal(Addr args) {
  static const MemberBits any_char = MemberBits::all();
  static const MemberBits open_paren = MemberBits::only('(');
  static const MemberBits close_paren = MemberBits::only(')');
  MemberBits c1, c2, c3;
  ConvBuffer buffer;
  Section sec;
  if (!cset_argument(args, 1, &any_char, &c1) || !cset_argument(args, 2, &open_paren, &c2) ||
      !cset_argument(args, 3, &close_paren, &c3) || !prepare_section(args, 4, buffer.addr(), &sec))
    return SIG_FAIL;
  int64_t depth = 0;
  for (uint32_t p = sec.lo; p < sec.hi; ++p) {
    const uint8_t ch = char_at(args, 4, p);
    if (depth == 0 && c1.has(ch)) {
      const int signal = suspend_position(args, p);
      if (signal != SIG_RESUME) return signal;
    }
    if (c2.has(ch))
      ++depth;
    else if (c3.has(ch) && --depth < 0)
      return SIG_FAIL;
  }
  return SIG_FAIL;
}
