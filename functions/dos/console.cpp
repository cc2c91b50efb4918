#include "functions/dos/console.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "functions/dos/input_mode.h"
#include "runtime/static_data.h"
#include "runtime/streams.h"

namespace {
// The stream of &input, with a terminal behind it made raw; nullptr once
// &input is closed.
std::FILE* keyboard() {
  std::FILE* in = file_stream(sdata.input_file);
  if (in && isatty(fileno(in))) input_enter_raw(fileno(in));
  return in;
}

// One byte, or EOF at the end of the input; reads cut short by a signal are
// retried.
int next_byte(std::FILE* in) {
  for (;;) {
    errno = 0;
    const int c = std::getc(in);
    if (c != EOF || !std::ferror(in) || errno != EINTR) return c;
    std::clearerr(in);
  }
}
}  // namespace

uint8_t console_read_key(bool echo) {
  std::FILE* in = keyboard();
  const int c = in ? next_byte(in) : EOF;
  const auto key = c == EOF ? END_OF_FILE_KEY : static_cast<uint8_t>(c);
  if (echo) console_write(reinterpret_cast<const char*>(&key), 1);
  return key;
}

bool console_key_waiting() {
  std::FILE* in = keyboard();
  if (!in || std::feof(in)) return false;
  // A key may wait in the stream's buffer or in the host; a read that may
  // not block finds either, and the key is pushed back.
  const int fd = fileno(in);
  const int flags = fcntl(fd, F_GETFL);
  if (flags < 0) return false;
  input_begin_nonblocking(fd, flags);
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const int c = std::getc(in);
  fcntl(fd, F_SETFL, flags);
  input_end_nonblocking();
  if (c == EOF) {
    if (!std::feof(in)) std::clearerr(in);  // nothing there yet, not the end
    return false;
  }
  std::ungetc(c, in);
  return true;
}

void console_write(const char* bytes, size_t n) {
  std::FILE* out = file_stream(sdata.output_file);
  if (!out) return;
  std::fwrite(bytes, 1, n, out);
  std::fflush(out);
}
