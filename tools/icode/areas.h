// The areas of the image, in file order, and their names in the text form.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace icode {

enum class Area : uint8_t {
  code,
  records,
  field_table,
  field_names,
  globals,
  global_names,
  statics,
  files,
  lines,
  strings,
};
inline constexpr int AREA_COUNT = 10;

inline constexpr std::string_view AREA_NAMES[AREA_COUNT] = {
    "code",    "records",      "field_table", "field_names", "globals",
    "global_names", "statics", "files",       "lines",       "strings",
};

inline std::string_view area_name(Area a) { return AREA_NAMES[static_cast<int>(a)]; }
inline std::optional<Area> area_named(std::string_view name) {
  for (int i = 0; i < AREA_COUNT; ++i)
    if (AREA_NAMES[i] == name) return static_cast<Area>(i);
  return std::nullopt;
}

// The header fields in file order, named as in the text form; word 0 is
// total_size, word 1 initial_trace, words 2..10 the offsets of the areas after
// the code (area i + 1 starts at word i + 2).
inline constexpr std::string_view HEADER_FIELD_NAMES[11] = {
    "total_size",          "initial_trace",   "records_offset",    "field_table_offset",
    "field_names_offset",  "globals_offset",  "global_names_offset", "statics_offset",
    "file_table_offset",   "line_table_offset", "strings_offset",
};

}  // namespace icode
