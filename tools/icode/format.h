// The icode file format, shared by the interpreter's loader and the tools.
// Header-only, standard library only.
//
// A file is a 108-byte header followed by the image: code and data in areas
// laid out in the order of the header's offsets, each ending where the next
// begins, the last (the string constants) ending at `total_size`. All integers
// are 32-bit signed little-endian; offsets count from the first byte after the
// header.
//
//   area             content
//   code             instructions, procedure and record-constructor blocks,
//                    real and cset literal blocks
//   records          the number of record types, then anything
//   field table      one 32-bit entry per (field, record type): the index of
//                    the field in that record type, or negative
//   field names      one string descriptor per field number
//   globals          one descriptor per global; the first is `main`
//   global names     one string descriptor per global
//   statics          one descriptor per static variable
//   file-name table  FILE_ENTRY_SIZE-byte entries: code offset, name offset
//   line table       LINE_ENTRY_SIZE-byte entries: code offset, 16-bit line
//   string constants characters of names, file names and string literals
//
// In the image, a procedure block's `entry` is an image offset and its name
// descriptors' `val`s are offsets into the string constants; a global naming a
// procedure holds its block's image offset, or minus a built-in's number.
#pragma once

#include <cstddef>
#include <cstdint>

namespace icode {

inline constexpr char ICODE_VERSION[] = "I7.0.000";
inline constexpr uint32_t HEADER_SIZE = 108;
inline constexpr uint32_t VERSION_SIZE = 64;

struct IcodeHeader {
  int32_t total_size;           // bytes of image after the header
  int32_t initial_trace;        // initial &trace
  int32_t records_offset;       // record area; everything before it is code
  int32_t field_table_offset;
  int32_t field_names_offset;
  int32_t globals_offset;
  int32_t global_names_offset;  // end of the globals
  int32_t statics_offset;       // end of the global names
  int32_t file_table_offset;    // end of the statics
  int32_t line_table_offset;    // end of the file-name table
  int32_t strings_offset;       // end of the line table
  char version[VERSION_SIZE];   // NUL-terminated
};
static_assert(sizeof(IcodeHeader) == HEADER_SIZE);
static_assert(offsetof(IcodeHeader, initial_trace) == 4 && offsetof(IcodeHeader, records_offset) == 8 &&
              offsetof(IcodeHeader, field_table_offset) == 12 && offsetof(IcodeHeader, field_names_offset) == 16 &&
              offsetof(IcodeHeader, globals_offset) == 20 && offsetof(IcodeHeader, global_names_offset) == 24 &&
              offsetof(IcodeHeader, statics_offset) == 28 && offsetof(IcodeHeader, file_table_offset) == 32 &&
              offsetof(IcodeHeader, line_table_offset) == 36 && offsetof(IcodeHeader, strings_offset) == 40 &&
              offsetof(IcodeHeader, version) == 44);

// The header's eleven integer fields, in file order (word i lies at byte 4i).
inline constexpr int HEADER_WORD_COUNT = 11;

// File-name table entries: code offset, offset of a NUL-terminated name in the
// string constants. Line table entries: code offset, 16-bit line number.
inline constexpr uint32_t FILE_ENTRY_SIZE = 8;
inline constexpr uint32_t LINE_ENTRY_SIZE = 6;

// Earlier names of the above.
using Header = IcodeHeader;
inline constexpr const auto& VERSION = ICODE_VERSION;

}  // namespace icode
