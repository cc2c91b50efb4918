/*
 * Splits an icode file into header fields and areas without copying the image. The view points
 * into the caller's bytes, which must outlive it. view_image returns early with laid_out false at
 * the first inconsistency, and the string lookups rely on the area bounds that a complete pass
 * sets.
 */
#include "tools/icode/image_view.h"

#include <cstring>

namespace icode {

ImageView view_image(std::string_view file) {
  ImageView v;
  v.file = file;
  v.header_complete = file.size() >= HEADER_SIZE;
  char header[HEADER_SIZE] = {};
  // The buffer starts as zeros, so fields beyond the end of a short file read as zero.
  std::memcpy(header, file.data(), std::min<size_t>(file.size(), HEADER_SIZE));
  for (int i = 0; i < HEADER_WORD_COUNT; ++i) v.words[i] = load_i32(reinterpret_cast<uint8_t*>(header + 4 * i));
  v.version.assign(header + 4 * HEADER_WORD_COUNT, VERSION_SIZE);
  if (!v.header_complete) return v;
  v.image = file.substr(HEADER_SIZE);

  if (static_cast<uint64_t>(static_cast<uint32_t>(v.words[0])) != v.image.size() || v.words[0] < 0) return v;
  int64_t previous = 0;
  for (int i = 0; i < AREA_COUNT; ++i) {
    int64_t s = i == 0 ? 0 : v.words[i + 1];
    int64_t e = i + 1 < AREA_COUNT ? v.words[i + 2] : v.words[0];
    // Empty areas are allowed. Since the last end equals the image size, a chain of non-decreasing
    // offsets keeps all areas inside the image.
    if (s < previous || e < s) return v;
    v.start[i] = static_cast<uint32_t>(s);
    v.end[i] = static_cast<uint32_t>(e);
    previous = s;
  }
  v.laid_out = true;
  return v;
}

bool ImageView::string_at(uint32_t offset, uint32_t length, std::string& out) const {
  uint64_t limit = size(Area::strings);
  // Subtracting avoids wrapping: offset 90 plus length 0xFFFFFFFF would come to 89 in 32 bits. An
  // empty string at the very end is accepted.
  if (offset > limit || length > limit - offset) return false;
  out.assign(reinterpret_cast<const char*>(at(Area::strings, offset)), length);
  return true;
}

bool ImageView::c_string_at(uint32_t offset, std::string& out) const {
  uint32_t limit = size(Area::strings);
  if (offset >= limit) return false;
  const char* p = reinterpret_cast<const char*>(at(Area::strings, offset));
  // The search stops at the end of the area, so an unterminated text is refused.
  const void* nul = std::memchr(p, 0, limit - offset);
  if (!nul) return false;
  out.assign(p, static_cast<const char*>(nul) - p);
  return true;
}

}  // namespace icode
