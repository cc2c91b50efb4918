// Reading lines of text from a host stream, piece by piece through a buffer:
// `read` uses a static one of READ_CHUNK characters, the generation of a
// file's lines a conversion buffer.
#pragma once

#include <cstdio>

#include "runtime/descriptor.h"

inline constexpr int READ_CHUNK = 2049;

// Reads characters into `buffer` until a newline (consumed, not stored), the
// end of the stream, or `limit` characters. Returns the number stored; -1
// when the stream ends before any character; -2 when `limit` characters were
// stored and the line goes on (the next character is pushed back).
int read_line_chunk(char* buffer, int limit, std::FILE* stream);

// Reads the next line of `stream` into the string region, in pieces of at
// most `limit` characters read into `buffer`, as one string in *line (which
// the collector must see: an argument slot). RC_OK; RC_FAIL at the end of the
// stream; RC_ERROR when string space ran out (the error is recorded and what
// was read of the line is lost).
int read_line(std::FILE* stream, Addr line, char* buffer, int limit);

// The same through the static buffer of READ_CHUNK characters.
int read_line(std::FILE* stream, Addr line);
