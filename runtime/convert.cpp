/*
 * Converts integers, reals, strings and csets into one another. Numbers come through to_numeric,
 * which parses text where needed, and to_integer and to_real then narrow its result. Text is built
 * by to_string in a conversion buffer, a step that parsing a cset and building a cset from a
 * number both reuse. to_c_string and make_real reserve region space, so a collection may run
 * inside them.
 */
#include "runtime/convert.h"

#include <charconv>
#include <cstring>
#include <optional>

#include "runtime/real_format.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"

namespace {
// Strings up to this length are made zero-terminated in a conversion buffer.
constexpr uint32_t BUFFER_STRING_MAX = CONV_BUFFER_SIZE - 1;

bool is_real(Descriptor d) { return d.tag == TAG_REAL; }
bool is_cset(Descriptor d) { return d.tag == TAG_CSET; }

// A real within the 32-bit range, truncated toward zero. The range test comes
// first, so no cast is ever out of range (NaN fails it too).
bool real_to_integer(double x, int32_t* out) {
  // The test is on the untruncated value, so 2147483647.5 fails although its integer part would
  // fit.
  if (!(x >= -2147483648.0 && x <= 2147483647.0)) return false;
  *out = static_cast<int32_t>(x);
  return true;
}

// The number that a string, or a cset through its string, spells.
std::optional<NumericValue> parse_as_number(Descriptor d) {
  if (is_string(d)) return parse_number(string_chars(d));
  if (!is_cset(d)) return std::nullopt;
  // The text is needed only until parse_number returns a value, so a buffer local to this call is
  // enough; d is a copy, and the caller's descriptor stays a cset.
  ConvBuffer buf;
  to_string(&d, buf.addr());
  return parse_number(string_chars(d));
}

// Decimal digits, produced at the end of the buffer.
Descriptor integer_text(int32_t i, Addr buffer, char* host) {
  char digits[12];
  const auto n = static_cast<uint32_t>(std::to_chars(digits, digits + sizeof digits, i).ptr - digits);
  // Digits end just before the final byte: -42 has n = 3, so it occupies offsets 253 to 255 and
  // the zero byte sits at 256.
  const uint32_t start = BUFFER_STRING_MAX - n;
  std::memcpy(host + start, digits, n);
  host[BUFFER_STRING_MAX] = '\0';
  return str_desc(n, buffer + start);
}

Descriptor real_text(double x, Addr buffer, char* host) {
  const auto n = static_cast<uint32_t>(format_real(x, host));
  host[n] = '\0';
  return str_desc(n, buffer);
}

// The members in ascending order of character code.
Descriptor cset_text(Addr bits, Addr buffer, char* host) {
  uint32_t n = 0;
  // A cset with all 256 members fills offsets 0 to 255, leaving exactly one byte for the
  // terminator.
  for (uint32_t c = 0; c < 256; ++c)
    if (bits_member(bits, c)) host[n++] = static_cast<char>(c);
  host[n] = '\0';
  return str_desc(n, buffer);
}
}  // namespace

int to_numeric(Descriptor d, NumericValue* out) {
  if (is_integer(d)) {
    *out = NumericValue{true, int_val(d), 0.0};
    return TC_INTEGER;
  }
  if (is_real(d)) {
    *out = NumericValue{false, 0, real_of(d)};
    return TC_REAL;
  }
  const std::optional<NumericValue> v = parse_as_number(d);
  if (!v) return CV_FAILED;
  *out = *v;
  return v->is_integer ? TC_INTEGER : TC_REAL;
}

int to_integer(Descriptor d, int32_t* out) {
  NumericValue v;
  switch (to_numeric(d, &v)) {
    case TC_INTEGER:
      *out = v.integer;
      return TC_INTEGER;
    // Strings and csets that spell a real arrive here too, so they are truncated under the same
    // range rule.
    case TC_REAL:
      if (!real_to_integer(v.real, out)) return CV_FAILED;
      return TC_INTEGER;
    default:
      return CV_FAILED;
  }
}

int to_real(Descriptor d, double* out) {
  NumericValue v;
  switch (to_numeric(d, &v)) {
    case TC_INTEGER:
      *out = v.integer;
      return TC_REAL;
    case TC_REAL:
      *out = v.real;
      return TC_REAL;
    default:
      return CV_FAILED;
  }
}

int to_string(Descriptor* d, Addr buffer) {
  if (is_string(*d)) return CV_UNCHANGED;
  if (!is_integer(*d) && !is_real(*d) && !is_cset(*d)) return CV_FAILED;
  char* host = reinterpret_cast<char*>(arena_range(buffer, CONV_BUFFER_SIZE));
  if (is_integer(*d))
    *d = integer_text(int_val(*d), buffer, host);
  else if (is_real(*d))
    *d = real_text(real_of(*d), buffer, host);
  else
    *d = cset_text(cset_bits(d->val), buffer, host);
  return CV_CONVERTED;
}

int to_cset(Descriptor d, Addr* bits_out, Addr bit_buffer) {
  if (is_cset(d)) {
    *bits_out = cset_bits(d.val);
    return TC_CSET;
  }
  // Holds the text of a number while its characters are read below; a string is read from its own
  // storage instead.
  ConvBuffer buf;
  if (to_string(&d, buf.addr()) == CV_FAILED) return CV_FAILED;
  uint8_t* bits = arena_range(bit_buffer, CSET_BYTES);
  std::memset(bits, 0, CSET_BYTES);
  for (char ch : string_chars(d)) {
    // Plain char may be signed, so codes above 127 must become unsigned before they index the
    // bits. Code 65 sets bit 1 of byte 8; repeated characters set the same bit again.
    const auto c = static_cast<uint8_t>(ch);
    bits[c / 8] = static_cast<uint8_t>(bits[c / 8] | (1u << (c % 8)));
  }
  *bits_out = bit_buffer;
  return TC_CSET;
}

int to_c_string(Descriptor* d, Addr buffer) {
  const uint32_t n = str_len(*d);
  if (n <= BUFFER_STRING_MAX) {
    arena_move(buffer, d->val, n);
    store8(buffer + n, 0);
    *d = str_desc(n + 1, buffer);
    return RC_OK;
  }
  // Room for a full copy plus the zero byte is reserved before it is known whether the copy is
  // needed, because the reservation itself can change where the string ends.
  if (reserve_string_space(n + 1) == RC_ERROR) return RC_ERROR;
  // Read *d only now: the reservation may have moved the characters.
  const Region& region = vm.string_region;
  Addr chars = d->val;
  // The bounds tests keep the unsigned subtraction from wrapping. With free at 1000 and n = 300, a
  // string at 700 qualifies and needs just the one extra byte.
  const bool ends_at_free = chars >= region.base && chars <= region.free && region.free - chars == n;
  if (!ends_at_free) chars = new_string(chars, n);
  store8(new_string_space(1), 0);
  *d = str_desc(n + 1, chars);
  return RC_OK;
}

int make_real(double x, Descriptor* out) {
  // On failure *out is left untouched; x is a plain double, so a collection here cannot affect it.
  if (reserve_block_space(sizeof(RealBlock)) == RC_ERROR) return RC_ERROR;
  *out = block_desc(TAG_REAL, new_real(x));
  return RC_OK;
}
