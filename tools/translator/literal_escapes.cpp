/*
 * Turns one backslash escape into a byte and the number of characters it used up, so that the
 * caller can step over it. Letters with a fixed meaning come first, then the control and
 * hexadecimal forms, then octal digits.
 */
#include "tools/translator/literal_escapes.h"

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool is_octal(char c) { return c >= '0' && c <= '7'; }

unsigned char byte(int value) { return static_cast<unsigned char>(value & 0xFF); }

}  // namespace

EscapeResult decode_escape(std::string_view rest) {
  char c = rest[0];
  switch (c) {
    case 'b': return {8, 1};
    case 'd': return {127, 1};
    case 'e': return {27, 1};
    case 'f': return {12, 1};
    case 'l':
    case 'n': return {10, 1};
    case 'r': return {13, 1};
    case 't': return {9, 1};
    case 'v': return {11, 1};
    case '^':
      if (rest.size() < 2) return {'^', 1};
      // Both \^A (65) and \^a (97) give 1. The cast keeps characters above 127 from giving a
      // negative remainder.
      return {byte(static_cast<unsigned char>(rest[1]) % 32), 2};
    case 'x': {
      int value = 0;
      // Counts the x itself, so n stops at 3 after two digits; x4G gives 4 with length 2.
      size_t n = 1;
      while (n < 3 && n < rest.size() && hex_value(rest[n]) >= 0) value = value * 16 + hex_value(rest[n++]);
      return n == 1 ? EscapeResult{'x', 1} : EscapeResult{byte(value), n};
    }
    default:
      break;
  }
  if (is_octal(c)) {
    int value = 0;
    size_t n = 0;
    while (n < 3 && n < rest.size() && is_octal(rest[n])) value = value * 8 + (rest[n++] - '0');
    // Three octal digits can exceed a byte: 777 is 511, which is cut to 255.
    return {byte(value), n};
  }
  return {static_cast<unsigned char>(c), 1};
}
