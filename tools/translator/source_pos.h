// A place in the program's source: which file (an index into the program's
// file list), which line and column, both counted from 1.
#pragma once

#include <cstdint>

struct SourcePos {
  uint32_t file = 0;
  uint32_t line = 0;
  uint32_t column = 0;
};
