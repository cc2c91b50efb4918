// Reading an icode file: the header, and the areas when the header's offsets
// lay them out consistently (in order, within an image of `total_size` bytes
// that the file holds exactly).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "tools/icode/areas.h"
#include "tools/icode/byte_order.h"
#include "tools/icode/format.h"

namespace icode {

struct ImageView {
  std::string_view file;
  bool header_complete = false;                  // the file holds all 108 header bytes
  std::array<int32_t, HEADER_WORD_COUNT> words{};  // zero where the file ends early
  std::string version;                           // the 64 version bytes, zero-filled
  std::string_view image;                        // the bytes after the header
  bool laid_out = false;                         // the areas below are meaningful
  std::array<uint32_t, AREA_COUNT> start{}, end{};

  uint32_t size(Area a) const { return end[static_cast<int>(a)] - start[static_cast<int>(a)]; }
  const uint8_t* at(Area a, uint32_t offset) const {
    return reinterpret_cast<const uint8_t*>(image.data()) + start[static_cast<int>(a)] + offset;
  }
  uint32_t word(Area a, uint32_t offset) const { return load_u32(at(a, offset)); }
  // The bytes [offset, offset + length) of the string constants, if inside.
  bool string_at(uint32_t offset, uint32_t length, std::string& out) const;
  // The NUL-terminated text at `offset` of the string constants, if any.
  bool c_string_at(uint32_t offset, std::string& out) const;
};

ImageView view_image(std::string_view file);

}  // namespace icode
