#include "fuzz/support/host_sandbox.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {
std::string directory;           // the private directory, without the final '/'
std::vector<std::FILE*> opened;  // streams the program opened and has not closed
bool touched = false;            // files may have been made since the last reset

bool is_standard(std::FILE* stream) { return stream == stdin || stream == stdout || stream == stderr; }

// The path inside the private directory that stands for `name`: '/' becomes
// '_' and a prefix keeps "." and ".." ordinary names. Empty when the result
// would be too long for the host.
std::string sandbox_path(const char* name) {
  std::string path = directory + "/f-";
  for (const char* p = name; *p; ++p) path += *p == '/' ? '_' : *p;
  if (path.size() - directory.size() > 200) return {};
  return path;
}
}  // namespace

void sandbox_init() {
  if (!directory.empty()) return;
  char pattern[] = "/tmp/nolt-fuzz-XXXXXX";
  if (mkdtemp(pattern) == nullptr) {
    std::perror("nolt fuzz harness: mkdtemp");
    std::abort();
  }
  directory = pattern;
  std::atexit([] {
    sandbox_reset();
    rmdir(directory.c_str());
  });
}

void sandbox_reset() {
  for (std::FILE* stream : opened) std::fclose(stream);
  opened.clear();
  if (!touched) return;
  touched = false;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((directory + "/" + name).c_str());
    }
    closedir(dir);
  }
}

extern "C" std::FILE* nolt_sandbox_fopen(const char* name, const char* mode) {
  std::string path = sandbox_path(name);
  if (path.empty()) {
    errno = ENAMETOOLONG;
    return nullptr;
  }
  touched = true;
  std::FILE* stream = std::fopen(path.c_str(), mode);
  if (stream) opened.push_back(stream);
  return stream;
}

extern "C" int nolt_sandbox_fclose(std::FILE* stream) {
  if (is_standard(stream)) return std::fflush(stream);
  for (size_t i = 0; i < opened.size(); ++i) {
    if (opened[i] != stream) continue;
    opened.erase(opened.begin() + static_cast<long>(i));
    return std::fclose(stream);
  }
  std::abort();  // the interpreter closed a stream it never opened
}

extern "C" int nolt_sandbox_remove(const char* name) {
  std::string path = sandbox_path(name);
  if (path.empty()) {
    errno = ENAMETOOLONG;
    return -1;
  }
  return std::remove(path.c_str());
}

extern "C" int nolt_sandbox_rename(const char* from, const char* to) {
  std::string from_path = sandbox_path(from), to_path = sandbox_path(to);
  if (from_path.empty() || to_path.empty()) {
    errno = ENAMETOOLONG;
    return -1;
  }
  touched = true;
  return std::rename(from_path.c_str(), to_path.c_str());
}

extern "C" int nolt_sandbox_system(const char*) {
  errno = EAGAIN;
  return -1;
}
