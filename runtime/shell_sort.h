// The shell sort used by the collector (qualifier list) and by `sort`: gaps
// 1, 4, 13, 40, ... (h = 3h + 1 while n >= h), exchanging whole entries.
// Not stable; the exchanges it makes, and so the order of equal entries, are
// part of what programs see.
#pragma once

#include <cstdint>
#include <cstring>

#include "runtime/arena.h"

// Sorts `count` entries of `width` bytes at `base`; compare(a, b) takes the
// entries' addresses and returns <0, 0 or >0.
template <class Compare>
void shell_sort(Addr base, uint32_t count, uint32_t width, Compare compare) {
  uint32_t h = 1;
  while (count >= h) h = 3 * h + 1;
  for (h /= 3; h > 0; h /= 3) {
    for (uint32_t i = h; i < count; ++i) {
      for (int64_t j = int64_t{i} - h; j >= 0; j -= h) {
        Addr a = base + static_cast<uint32_t>(j) * width, b = a + h * width;
        if (compare(a, b) <= 0) break;
        uint8_t* pa = arena_range(a, width);
        uint8_t* pb = arena_range(b, width);
        for (uint32_t k = 0; k < width;) {
          uint8_t t[16];
          uint32_t piece = width - k < sizeof t ? width - k : sizeof t;
          std::memcpy(t, pa + k, piece);
          std::memcpy(pa + k, pb + k, piece);
          std::memcpy(pb + k, t, piece);
          k += piece;
        }
      }
    }
  }
}
