// Escapes of string and cset literals: the character after a backslash and
// the characters that may follow it.
#pragma once

#include <cstddef>
#include <string_view>

struct EscapeResult {
  unsigned char value;
  size_t length;  // characters consumed after the backslash (at least 1)
};

// Decodes the escape whose text (after the backslash) starts `rest`, which
// holds at least one character. \ddd takes one to three octal digits (value
// modulo 256), \xdd one or two hexadecimal digits (plain "x" without any),
// \^c the code of c modulo 32; any other character stands for itself.
EscapeResult decode_escape(std::string_view rest);
