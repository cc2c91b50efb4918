/*
 * Moves whole files through C stdio, opening named paths in binary mode and leaving the standard
 * streams open.
 */
#include "tools/icode/file_io.h"

#include <cstdio>

namespace icode {

std::optional<std::string> read_file(const std::string& path) {
  FILE* f = path == "-" ? stdin : std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::string out;
  char buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  // fread returns 0 both at the end and on an error, so the two are told apart here, before the
  // stream is closed.
  bool ok = !std::ferror(f);
  if (f != stdin) std::fclose(f);
  if (!ok) return std::nullopt;
  return out;
}

bool write_file(const std::string& path, const void* bytes, size_t size) {
  FILE* f = path == "-" ? stdout : std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes, 1, size, f) == size;
  // The flush or close comes first in the expression so that it happens even after a short write;
  // it can also reveal a failure to write buffered data.
  ok = (f == stdout ? std::fflush(f) : std::fclose(f)) == 0 && ok;
  return ok;
}

}  // namespace icode
