/*
 * Compares two values in two steps: order turns each into a type rank, and only when the ranks
 * agree does anycmp look further. Strings are picked out first, before type_code is used.
 * Structures are told apart by block address, so two lists with equal elements still differ.
 */
#include "runtime/ordering.h"

#include "interp/errors.h"
#include "runtime/blocks.h"
#include "runtime/compare.h"
#include "runtime/convert.h"

namespace {
int rank_of_type(uint32_t code) {
  switch (code) {
    case TC_NULL: return 0;
    case TC_INTEGER: return 1;
    case TC_REAL: return 2;
    case TC_CSET: return 4;
    case TC_COEXPR: return 5;
    case TC_FILE: return 6;
    case TC_PROC: return 7;
    case TC_LIST: return 8;
    case TC_TABLE: return 9;
    case TC_SET: return 10;
    case TC_RECORD: return 11;
    case TC_EXTERNAL: return 12;
    default: return -1;
  }
}

// The value tag that a descriptor of type `code` carries.
uint32_t value_tag(uint32_t code) {
  return code == TC_NULL || code == TC_INTEGER ? FLAG_NOTSTR | code : pointer_tag(code);
}

int sign(int64_t x) { return (x > 0) - (x < 0); }

// The lowest member of `bits` at or above c, or 256 when there is none.
uint32_t member_from(Addr bits, uint32_t c) {
  while (c < 256 && !bits_member(bits, c)) ++c;
  return c;
}
}  // namespace

int order(Descriptor d) {
  if (is_string(d)) return 3;
  const int rank = rank_of_type(type_code(d));
  // A known type code is not enough: the whole tag must match, so a descriptor with other flag
  // bits beside a valid code is refused too.
  if (rank < 0 || d.tag != value_tag(type_code(d))) system_error("order: unknown datatype.");
  return rank;
}

int anycmp(Descriptor a, Descriptor b) {
  const int ra = order(a), rb = order(b);
  if (ra != rb) return ra < rb ? -1 : 1;
  if (is_string(a)) return compare_strings(a, b);
  switch (type_code(a)) {
    case TC_NULL: return 0;
    // Widened to 64 bits because a 32-bit difference can overflow, as in 2147483647 - (-1).
    case TC_INTEGER: return sign(int64_t{int_val(a)} - int_val(b));
    case TC_REAL: {
      const double d = real_of(a) - real_of(b);
      return (d > 0) - (d < 0);
    }
    case TC_CSET: return compare_csets(a, b);
    case TC_FILE:
    case TC_PROC:
    case TC_LIST:
    case TC_TABLE:
    case TC_SET:
    case TC_RECORD:
    case TC_COEXPR:
    case TC_EXTERNAL: return sign(int64_t{a.val} - int64_t{b.val});
    default: system_error("anycmp: unknown datatype.");
  }
}

int compare_csets(Descriptor a, Descriptor b) {
  if (a.val == b.val) return 0;
  const Addr x = cset_bits(a.val), y = cset_bits(b.val);
  uint32_t c = 0;
  while (c < 256 && bits_member(x, c) == bits_member(y, c)) ++c;
  if (c == 256) return 0;
  // c is the first character that only one set holds. For {a, b} against {a, c} it is 'b'; y still
  // has 'c' to come, so "ab" sorts before "ac". Against {a} nothing follows, and the shorter
  // string, a prefix, comes first.
  if (bits_member(x, c)) return member_from(y, c + 1) < 256 ? -1 : 1;
  return member_from(x, c + 1) < 256 ? 1 : -1;
}
