#include "runtime/line_reader.h"

#include "runtime/regions.h"
#include "runtime/status.h"

namespace {
char read_buffer[READ_CHUNK];

// Appends `n` bytes of `piece_chars` to the string at `line`. The pieces of
// a line follow one another at the region's free end; if a collection during
// the reservation left the line elsewhere, the line is copied to the end
// first.
int append_piece(Addr line, const char* piece_chars, uint32_t n, bool first) {
  if (reserve_string_space(n) == RC_ERROR) return RC_ERROR;
  Descriptor s = load_desc(line);
  if (!first && s.val + str_len(s) != vm.string_region.free) {
    // A length past 32 bits asks for more than any region holds.
    const uint64_t whole = uint64_t{str_len(s)} + n;
    if (reserve_string_space(whole > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(whole)) == RC_ERROR)
      return RC_ERROR;
    s = load_desc(line);
    s.val = new_string(s.val, str_len(s));
  }
  const Addr piece = new_string_from_host(piece_chars, n);
  if (first) s = str_desc(0, piece);
  store_desc(line, str_desc(str_len(s) + n, s.val));
  return RC_OK;
}
}  // namespace

int read_line_chunk(char* buffer, int limit, std::FILE* stream) {
  int count = 0;
  for (;;) {
    const int c = std::getc(stream);
    if (c == '\n') return count;
    if (c == EOF) return count == 0 ? -1 : count;
    if (++count > limit) {
      std::ungetc(c, stream);
      return -2;
    }
    buffer[count - 1] = static_cast<char>(c);
  }
}

int read_line(std::FILE* stream, Addr line, char* buffer, int limit) {
  for (bool first = true;; first = false) {
    const int n = read_line_chunk(buffer, limit, stream);
    if (n == -1 && first) return RC_FAIL;
    if (n == -1) return RC_OK;
    const int length = n == -2 ? limit : n;
    if (append_piece(line, buffer, static_cast<uint32_t>(length), first) == RC_ERROR) return RC_ERROR;
    if (n != -2) return RC_OK;
  }
}

int read_line(std::FILE* stream, Addr line) { return read_line(stream, line, read_buffer, READ_CHUNK); }
