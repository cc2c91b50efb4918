#include "runtime/streams.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <vector>

#include "interp/errors.h"
#include "runtime/blocks.h"
#include "runtime/static_data.h"

namespace {
std::vector<std::FILE*> standard_streams() { return {stdin, stdout, stderr}; }

std::vector<std::FILE*>& table() {
  static std::vector<std::FILE*> streams = standard_streams();
  return streams;
}

void ignore_signal(int) {}

bool install_pipe_handler() {
  struct sigaction action = {};
  action.sa_handler = ignore_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGPIPE, &action, nullptr) == 0;
}
[[maybe_unused]] const bool pipe_handler_installed = install_pipe_handler();

// The stream of entry `index`, or nullptr when the entry holds none.
std::FILE* find_stream(uint32_t index) {
  const std::vector<std::FILE*>& t = table();
  return index < t.size() ? t[index] : nullptr;
}
}  // namespace

uint32_t add_stream(std::FILE* stream) {
  std::vector<std::FILE*>& t = table();
  for (uint32_t i = 0; i < t.size(); ++i) {
    if (t[i] == nullptr) {
      t[i] = stream;
      return i;
    }
  }
  t.push_back(stream);
  return static_cast<uint32_t>(t.size() - 1);
}

void release_stream(uint32_t index) {
  std::vector<std::FILE*>& t = table();
  if (index < t.size()) t[index] = nullptr;
}

void reset_streams() { table() = standard_streams(); }

std::FILE* file_stream(Addr file) {
  const FileBlock* f = arena_at<FileBlock>(file);
  if (f->status == 0) return nullptr;
  std::FILE* stream = find_stream(f->stream);
  if (stream == nullptr) system_error("invalid stream handle");
  return stream;
}

namespace {
// Keeps the descriptor of a closed standard stream taken, by /dev/null:
// otherwise the next file opened would get it, and whatever writes to that
// descriptor directly (a command run by `system`, the abnormal-termination
// message) would go into the program's file.
void occupy(int fd) {
  const int null_fd = open("/dev/null", O_RDWR);
  if (null_fd < 0 || null_fd == fd) return;
  dup2(null_fd, fd);
  close(null_fd);
}
}  // namespace

void close_file(Addr file) {
  std::FILE* stream = file_stream(file);
  if (stream == nullptr) return;
  FileBlock* f = arena_at<FileBlock>(file);
  const int fd = fileno(stream);
  std::fclose(stream);
  if (fd >= 0 && fd <= STDERR_FILENO) occupy(fd);
  release_stream(f->stream);
  f->status = 0;
}

std::FILE* diagnostic_stream() {
  // Before the static data exists nothing can have closed &errout.
  if (sdata.errout_file == 0) return stderr;
  // No internal error here: reporting it would come back for this stream. A
  // forged handle in the &errout block just drops the diagnostics.
  const FileBlock* f = arena_at<FileBlock>(sdata.errout_file);
  return f->status == 0 ? nullptr : find_stream(f->stream);
}
