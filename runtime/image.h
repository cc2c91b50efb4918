// Images of values: the printable text that describes a value.
//
// Two forms exist. The full image (what the built-in `image` returns) shows
// strings and csets completely. `outimage` writes the diagnostic image used by
// error reports, the traceback and tracing: it shortens long strings and
// csets, shows lists and records one level deep and describes variables.
// Inside quotes every character is shown by `image_escape`.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

#include "runtime/descriptor.h"

// write_string: the stream's error indicator was set after writing.
inline constexpr int RC_IO_ERROR = -5;

// Where image text goes: a stream (one character at a time through its
// buffer), host memory, or nowhere (to measure the text first).
class ImageSink {
 public:
  static ImageSink to_stream(std::FILE* stream) { return ImageSink(stream, nullptr); }
  static ImageSink to_memory(uint8_t* out) { return ImageSink(nullptr, out); }
  static ImageSink counter() { return ImageSink(nullptr, nullptr); }

  void put(uint8_t c) {
    if (stream_)
      std::putc(c, stream_);
    else if (memory_)
      memory_[count_] = c;
    ++count_;
  }
  void put(std::string_view text) {
    for (char c : text) put(static_cast<uint8_t>(c));
  }
  // Characters produced so far.
  uint64_t count() const { return count_; }

 private:
  ImageSink(std::FILE* stream, uint8_t* memory) : stream_(stream), memory_(memory) {}
  std::FILE* stream_;
  uint8_t* memory_;
  uint64_t count_ = 0;
};

// Quote characters for image_escape; names are escaped without one.
inline constexpr char STRING_QUOTE = '"';
inline constexpr char CSET_QUOTE = '\'';
inline constexpr char NO_QUOTE = '\0';

// Character c as it appears inside an image delimited by `quote`.
void image_escape(ImageSink& sink, uint8_t c, char quote);

// The full image of a value (not a variable). A value of no known type is an
// internal error.
void full_image(ImageSink& sink, Descriptor v);

// Writes the diagnostic image of d to the stream; `restriction` is 0 at the
// top and one more for the elements of a list or the fields of a record. Does
// not flush.
void outimage(std::FILE* stream, Descriptor d, int restriction);

// Writes the characters of string s unchanged. RC_OK, or RC_IO_ERROR when the
// stream's error indicator is set afterwards; an empty string writes nothing
// and gives RC_OK.
int write_string(std::FILE* stream, Descriptor s);
