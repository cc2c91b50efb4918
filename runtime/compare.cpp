/*
 * Decides whether two descriptors hold the same value, and how strings and numbers are ordered.
 * Identity tests run from equal descriptors down to the stored contents, and the table lookup uses
 * them to tell apart elements with equal hash numbers. Numeric comparison also hands back the
 * converted right operand, and making a real for that can start a collection.
 */
#include "runtime/compare.h"

#include <algorithm>
#include <cstring>

#include "runtime/blocks.h"
#include "runtime/convert.h"
#include "runtime/machine_state.h"
#include "runtime/status.h"

namespace {
bool same_chars(Descriptor a, Descriptor b) {
  const uint32_t n = str_len(a);
  return n == str_len(b) && (n == 0 || std::memcmp(arena_range(a.val, n), arena_range(b.val, n), n) == 0);
}

bool same_members(Addr a, Addr b) {
  return std::memcmp(arena_at<CsetBlock>(a)->bits, arena_at<CsetBlock>(b)->bits, CSET_BYTES) == 0;
}
}  // namespace

int same_value(Descriptor a, Descriptor b) {
  if (a == b) return 1;
  // A string's tag is its length, so strings are settled before tags are compared; equal strings
  // at two addresses would otherwise fall through to 0.
  if (is_string(a) || is_string(b)) return is_string(a) && is_string(b) && same_chars(a, b);
  if (a.tag != b.tag) return 0;
  // Separate blocks holding 0.0 and -0.0 match here, while two holding NaN do not.
  if (a.tag == TAG_REAL) return arena_at<RealBlock>(a.val)->number == arena_at<RealBlock>(b.val)->number;
  if (a.tag == TAG_CSET) return same_members(a.val, b.val);
  return 0;
}

int compare_strings(Descriptor a, Descriptor b) {
  const uint32_t la = str_len(a), lb = str_len(b);
  const uint32_t common = std::min(la, lb);
  if (common > 0) {
    const int c = std::memcmp(arena_range(a.val, common), arena_range(b.val, common), common);
    if (c != 0) return c < 0 ? -1 : 1;
  }
  return la == lb ? 0 : (la < lb ? -1 : 1);
}

// ---------------------------------------------------------------------------
// Numeric comparison.

namespace {
template <class T>
int three_way(T a, T b) {
  if (a < b) return -1;
  if (a > b) return 1;
  return a == b ? 0 : COMPARE_UNORDERED;
}
}  // namespace

int compare_numbers(Descriptor a, Descriptor b, Descriptor* out) {
  NumericValue x, y;
  if (to_numeric(a, &x) == CV_FAILED) {
    record_error(102, &a);
    return RC_ERROR;
  }
  if (to_numeric(b, &y) == CV_FAILED) {
    record_error(102, &b);
    return RC_ERROR;
  }
  if (x.is_integer && y.is_integer) {
    *out = int_desc(y.integer);
    return three_way(x.integer, y.integer);
  }
  const double rx = x.is_integer ? static_cast<double>(x.integer) : x.real;
  const double ry = y.is_integer ? static_cast<double>(y.integer) : y.real;
  Descriptor real;
  // Both operands are already host doubles, so a collection started here cannot disturb the
  // comparison below.
  if (make_real(ry, &real) == RC_ERROR) return RC_ERROR;
  *out = real;
  return three_way(rx, ry);
}

Addr locate_table_key(Descriptor table, Descriptor key, int32_t hash, int* found) {
  Addr link = table.val + offsetof(TableBlock, buckets) + 8 * hash_bucket(hash);
  *found = 0;
  for (Descriptor d = load_desc(link); d.tag == TAG_TABLE_ELEM; d = load_desc(link)) {
    auto* e = arena_at<TableElemBlock>(d.val);
    // With hash numbers 3, 40, 77 in the bucket and no key matching for 40, the walk stops at 77
    // and link stays on the 40 element's next.
    if (e->hash > hash) break;
    if (e->hash == hash && same_value(e->key, key)) {
      *found = 1;
      break;
    }
    link = d.val + offsetof(TableElemBlock, next);
  }
  return link;
}
