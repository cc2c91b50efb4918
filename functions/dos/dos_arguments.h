// Argument forms shared by the extension functions: 16-bit words read from a
// list, and real-mode addresses.
#pragma once

#include <cstdint>

#include "runtime/arena.h"

// Reads the first n elements of the list block at `list`, in list order,
// into words[0..n-1] as the low 16 bits of each. An element that is not an
// integer raises error 101 with the element as offending value; the answer
// is then false and the caller fails at once.
bool list_words(Addr list, uint32_t n, uint16_t* words);

// The linear address that argument slot i gives: an integer, or a list of
// exactly two integers [segment, offset]. A list of another size raises
// error 205 with the list; anything else error 101. False after an error.
bool address_argument(Addr args, int i, Addr* linear);
