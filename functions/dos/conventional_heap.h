// The heap of conventional memory behind GetSpace and FreeSpace: pieces of
// the emulated megabyte between real_memory::HEAP_BASE and HEAP_END, each
// starting on a paragraph (16 bytes), given out first fit in address order so
// that a program gets the same addresses on every run.
//
// Its bookkeeping lives in host memory, out of reach of Poke, so no write to
// the emulated memory can damage it; and it knows every piece it gave out, so
// freeing anything else is refused instead of corrupting it.
#pragma once

#include <cstdint>

#include "runtime/arena.h"

// Forgets every piece.
void conventional_heap_reset();

// The linear address of a new piece of `size` bytes (at least one paragraph
// is taken, so a piece of 0 bytes has an address of its own too), cleared to
// zero; 0 when no gap is large enough.
Addr conventional_alloc(uint32_t size);

// Gives back the piece at `a`. False, with nothing changed, when `a` is not
// the address of a piece in use.
bool conventional_free(Addr a);
