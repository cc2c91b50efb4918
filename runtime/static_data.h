// Static data: the blocks, strings and cells that exist from start-up and are
// never moved or freed. All of it lies in the arena's static area, so that
// descriptors can address it like anything else.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/blocks.h"

// Indexes of the standard streams in the table of host streams.
inline constexpr uint32_t STREAM_INPUT = 0;
inline constexpr uint32_t STREAM_OUTPUT = 1;
inline constexpr uint32_t STREAM_ERROUT = 2;

struct StaticData {
  // Constant values, each a descriptor cell in the arena.
  Addr null_value, integer_zero, integer_one;
  // Constant strings.
  Descriptor empty_string, blank, lcase_string, ucase_string, open_mode;
  // Csets of &ascii, &cset, &digits, &lcase, &ucase.
  Addr ascii_cset, all_cset, digits_cset, lcase_cset, ucase_cset;
  // The standard files.
  Addr errout_file, input_file, output_file;
  // Keyword trapped-variable blocks.
  Addr kw_pos, kw_random, kw_subject, kw_trace, kw_error;
  // One fixed address that is the static region's base, free and end.
  Addr static_region_point;
  // Descriptor cells that hold the collector's host-memory roots during a
  // collection.
  Addr collector_cells;
  // A cell where a value transmitted between co-expressions waits while the
  // stack-local variable test runs on it.
  Addr transfer_cell;
  // "?", the file name of code outside the image.
  Descriptor unknown_file;
};
inline constexpr int COLLECTOR_ROOT_CELLS = 10;
extern StaticData sdata;

// Counts the builds of static data. Static texts made lazily by their owners
// remember the generation they were made in and are remade after a reset.
extern uint32_t static_generation;

// Takes `size` bytes of static data (4-aligned, zero-filled); an exhausted
// static area is an internal error.
Addr static_alloc(uint32_t size);
// A static copy of `text`, followed by a NUL byte that the length leaves out.
Descriptor static_string(std::string_view text);

// Empties the static area and builds the static data above in it, with the
// keyword and file blocks at their initial values. Whatever else lives in
// static data (procedure blocks of built-ins, the start-up code) is built
// afterwards by its owner; so are the keyword blocks' assign_check routines.
void init_static_data();

inline Descriptor keyword_value(Addr kw) { return arena_at<KeywordVarBlock>(kw)->value; }
