// Little-endian fields at unaligned places in byte buffers.
#pragma once

#include <cstdint>

namespace icode {

// Writes the low width bytes, lowest first: 0x1234 with width 2 gives 0x34, 0x12. The width must
// not exceed 4.
inline void store_le(uint8_t* p, int width, uint32_t v) {
  for (int i = 0; i < width; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline uint32_t load_le(const uint8_t* p, int width) {
  uint32_t v = 0;
  // The byte is widened before the shift, so bit 31 never lands in a signed int.
  for (int i = 0; i < width; ++i) v |= uint32_t{p[i]} << (8 * i);
  return v;
}
inline uint32_t load_u32(const uint8_t* p) { return load_le(p, 4); }
inline int32_t load_i32(const uint8_t* p) { return static_cast<int32_t>(load_le(p, 4)); }
inline uint16_t load_u16(const uint8_t* p) { return static_cast<uint16_t>(load_le(p, 2)); }

}  // namespace icode
