// The icode file format, shared by the interpreter's loader and the tools.
// Header-only, standard library only.
//
// A file is a 108-byte header followed by the image: code and data in areas
// laid out in the order of the header's offsets, each ending where the next
// begins. All integers are 32-bit signed little-endian; offsets count from
// the first byte after the header.
#pragma once

#include <cstddef>
#include <cstdint>

namespace icode {

inline constexpr char VERSION[] = "I7.0.000";
inline constexpr uint32_t HEADER_SIZE = 108;
inline constexpr uint32_t VERSION_SIZE = 64;

struct Header {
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
static_assert(sizeof(Header) == HEADER_SIZE);
static_assert(offsetof(Header, version) == 44);

// File-name table entries: code offset, offset of a NUL-terminated name in the
// string constants. Line table entries: code offset, 16-bit line number.
inline constexpr uint32_t FILE_ENTRY_SIZE = 8;
inline constexpr uint32_t LINE_ENTRY_SIZE = 6;

}  // namespace icode
