/*
 * Computes the hash numbers that place values in buckets, and searches the chains of sets by them.
 * Both walks depend on the ascending signed order to stop early, and compare hash numbers before
 * calling same_value. locate_set_member returns the address of a link, not of an element, so an
 * insertion can be made by rewriting that one descriptor.
 */
#include "runtime/hashing.h"

#include <cmath>
#include <cstddef>

#include "runtime/blocks.h"
#include "runtime/compare.h"
#include "runtime/convert.h"

namespace {
constexpr uint32_t HASHED_CHARS = 10;

int32_t string_hash(Descriptor s) {
  const uint32_t n = str_len(s);
  const uint32_t counted = n < HASHED_CHARS ? n : HASHED_CHARS;
  // "abc" gives 3 + 97 + 98 + 99 = 297.
  uint32_t sum = n & 0xFFu;
  if (counted > 0) {
    const uint8_t* chars = arena_range(s.val, counted);
    for (uint32_t i = 0; i < counted; ++i) sum += chars[i];
  }
  return static_cast<int32_t>(sum);
}

// Truncation toward zero; a real beyond the 32-bit integers wraps modulo
// 2^32, so that equal reals always hash alike without an undefined cast.
int32_t real_hash(double x) {
  if (!std::isfinite(x)) return 0;
  const double t = std::trunc(x);
  if (t >= -2147483648.0 && t <= 2147483647.0) return static_cast<int32_t>(t);
  double r = std::fmod(t, 4294967296.0);
  // fmod keeps the sign of its dividend: -4294967301.0 leaves -5, which becomes 4294967291 and is
  // read back as -5.
  if (r < 0) r += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(r));
}

int32_t cset_hash(Addr cset) {
  const Addr bits = cset_bits(cset);
  uint16_t x = 0;
  for (uint32_t k = 0; k < CSET_BYTES / 2; ++k) x ^= load16(bits + 2 * k);
  return static_cast<int16_t>(x);
}
}  // namespace

int32_t hash_value(Descriptor d) {
  if (is_string(d)) return string_hash(d);
  if (d.tag == TAG_INTEGER) return int_val(d);
  if (d.tag == TAG_REAL) return real_hash(real_of(d));
  if (d.tag == TAG_CSET) return cset_hash(d.val);
  // The contents do not count, so changing a list leaves its hash number as it was.
  return static_cast<int32_t>(type_code(d));
}

int find_in_chain(Descriptor first, Addr elem) {
  const auto* wanted = arena_at<SetElemBlock>(elem);
  for (Descriptor d = first; d.tag == TAG_SET_ELEM; d = arena_at<SetElemBlock>(d.val)->next) {
    const auto* e = arena_at<SetElemBlock>(d.val);
    if (e->hash > wanted->hash) return 0;
    if (e->hash == wanted->hash && same_value(e->member, wanted->member)) return 1;
  }
  return 0;
}

Addr locate_set_member(Descriptor set, Descriptor member, int32_t hash, int* found) {
  Addr link = set.val + offsetof(SetBlock, buckets) + 8 * hash_bucket(hash);
  *found = 0;
  for (Descriptor d = load_desc(link); d.tag == TAG_SET_ELEM; d = load_desc(link)) {
    const auto* e = arena_at<SetElemBlock>(d.val);
    if (e->hash > hash) break;
    if (e->hash == hash && same_value(e->member, member)) {
      *found = 1;
      break;
    }
    // Elements with an equal hash number are passed too, which keeps them in insertion order.
    link = d.val + offsetof(SetElemBlock, next);
  }
  return link;
}
