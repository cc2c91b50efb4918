// The fuzz input read as a stream of decisions. Every decision takes bytes
// from the front; once the input is used up every decision is 0, which the
// generator always treats as "stop here" or "the simplest thing", so any
// input gives a finite program.
#pragma once

#include <cstddef>
#include <cstdint>

class Choices {
 public:
  Choices(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  bool exhausted() const { return pos_ >= size_; }
  uint8_t byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t half() { return static_cast<uint16_t>(byte() | byte() << 8); }
  uint32_t word() { return static_cast<uint32_t>(half()) | static_cast<uint32_t>(half()) << 16; }
  // 0 .. n-1 (n >= 1).
  uint32_t below(uint32_t n) { return n <= 256 ? byte() % n : word() % n; }
  // True with probability about k/256; never once the input is used up.
  bool chance(uint32_t k) { return !exhausted() && byte() < k; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};
