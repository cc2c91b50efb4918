// open, close, seek and where: files as streams of the stream table.
#include <cstdio>

#include "functions/builtins.h"
#include "interp/errors.h"
#include "runtime/blocks.h"
#include "runtime/convert.h"
#include "runtime/defaults.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/static_data.h"
#include "runtime/status.h"
#include "runtime/streams.h"

namespace {
Descriptor slot(Addr args, int i) { return load_desc(arg_slot(args, i)); }

int fail_on_recorded() {
  run_error(0, nullptr);
  return SIG_FAIL;
}

// What the mode letters of `open` ask for.
struct OpenMode {
  uint32_t status = 0;
  bool untranslated = false;
};

// Reads the letters of `mode`; false at a letter that means nothing.
bool parse_mode(Descriptor mode, OpenMode* out) {
  for (char c : string_chars(mode)) {
    switch (c) {
      case 'a': case 'A': out->status |= FS_APPEND | FS_WRITE; break;
      case 'b': case 'B': out->status |= FS_READ | FS_WRITE; break;
      case 'c': case 'C': out->status |= FS_CREATE | FS_WRITE; break;
      case 'r': case 'R': out->status |= FS_READ; break;
      case 'w': case 'W': out->status |= FS_WRITE; break;
      case 't': case 'T': out->untranslated = false; break;
      case 'u': case 'U': out->untranslated = true; break;
      default: return false;
    }
  }
  if ((out->status & (FS_READ | FS_WRITE)) == 0) out->status |= FS_READ;
  return true;
}

// The C library's mode string: create before append before read.
void c_mode(const OpenMode& m, char out[4]) {
  int n = 0;
  if (m.status & FS_CREATE)
    out[n++] = 'w';
  else if (m.status & FS_APPEND)
    out[n++] = 'a';
  else
    out[n++] = (m.status & FS_READ) ? 'r' : 'w';
  if ((m.status & FS_READ) && (m.status & FS_WRITE)) out[n++] = '+';
  out[n++] = m.untranslated ? 'b' : 't';
  out[n] = 0;
}

// The file name of open(s1, ...), NUL-terminated: a string is made a C
// string in gc_temps[0] (a collector root while gc_temp_count is 1) and s1
// stays as it is; a converted value serves from `buffer`, and s1 becomes a
// copy of its text in the string region, to be the file's name.
bool open_name(Addr args, Addr buffer) {
  Descriptor name = slot(args, 1);
  const int conversion = to_string(&name, buffer);
  if (conversion == CV_FAILED) {
    const Descriptor s1 = slot(args, 1);
    run_error(103, &s1);
    return false;
  }
  if (conversion == CV_UNCHANGED) {
    vm.gc_temps[0] = name;
    vm.gc_temp_count = 1;
    if (to_c_string(&vm.gc_temps[0], buffer) == RC_ERROR) {
      run_error(0, nullptr);
      return false;
    }
    return true;
  }
  vm.gc_temps[0] = str_desc(str_len(name) + 1, name.val);
  if (reserve_string_space(str_len(name)) == RC_ERROR) {
    run_error(0, nullptr);
    return false;
  }
  store_desc(arg_slot(args, 1), str_desc(str_len(name), new_string(name.val, str_len(name))));
  return true;
}

// Error 105 without an offending value unless slot 1 is a file.
bool file_argument(Addr args) {
  if (slot(args, 1).tag == TAG_FILE) return true;
  run_error(-105, nullptr);
  return false;
}

// Opens the file of open(s1, s2) once both buffers are there.
int open_file(Addr args, Addr name_buffer, Addr mode_buffer) {
  if (!open_name(args, name_buffer)) return SIG_FAIL;
  const Descriptor s2 = slot(args, 2);
  Descriptor mode = s2;
  if (default_string(&mode, mode_buffer, sdata.open_mode) == RC_ERROR) return fail_on_recorded();
  store_desc(arg_slot(args, 2), mode);
  if (reserve_block_space(sizeof(FileBlock)) == RC_ERROR) return fail_on_recorded();
  OpenMode m;
  if (!parse_mode(slot(args, 2), &m)) {
    run_error(209, &s2);
    return SIG_FAIL;
  }
  char mode_string[4];
  c_mode(m, mode_string);
  const Descriptor name = vm.gc_temps[0];
  std::FILE* stream = std::fopen(reinterpret_cast<const char*>(arena_range(name.val, str_len(name))), mode_string);
  if (stream == nullptr) return SIG_FAIL;
  store_desc(args, block_desc(TAG_FILE, new_file(add_stream(stream), m.status, slot(args, 1))));
  return SIG_RESULT;
}
}  // namespace

// open(s1, s2): a new file named s1 with the mode letters of s2 (default
// "r"); fails when the C library cannot open it.
int fn_open(Addr args) {
  ConvBuffer name_buffer, mode_buffer;
  const int signal = open_file(args, name_buffer.addr(), mode_buffer.addr());
  vm.gc_temp_count = 0;
  return signal;
}

// close(f): closes f's stream and produces f; a closed file stays closed.
int fn_close(Addr args) {
  const Descriptor f = slot(args, 1);
  if (f.tag != TAG_FILE) {
    run_error(105, &f);
    return SIG_FAIL;
  }
  close_file(f.val);
  store_desc(args, f);
  return SIG_RESULT;
}

// seek(f, i): i > 0 is the position counted from 1, i <= 0 counts from the
// end. Fails for a closed file or a stream that cannot seek.
int fn_seek(Addr args) {
  if (!file_argument(args)) return SIG_FAIL;
  int32_t i = 0;
  if (default_long(arena_at<Descriptor>(arg_slot(args, 2)), &i, 1) == RC_ERROR) return fail_on_recorded();
  const Descriptor f = slot(args, 1);
  std::FILE* stream = file_stream(f.val);
  if (stream == nullptr) return SIG_FAIL;
  const int rc = i > 0 ? std::fseek(stream, i - 1L, SEEK_SET) : std::fseek(stream, i, SEEK_END);
  if (rc == -1) return SIG_FAIL;
  store_desc(args, f);
  return SIG_RESULT;
}

// where(f): the stream's position counted from 1. Fails for a closed file,
// and for a stream that has no position (a pipe, say) or one beyond the
// integer range.
int fn_where(Addr args) {
  if (!file_argument(args)) return SIG_FAIL;
  std::FILE* stream = file_stream(slot(args, 1).val);
  if (stream == nullptr) return SIG_FAIL;
  const long position = std::ftell(stream);
  if (position < 0 || position >= INT32_MAX) return SIG_FAIL;
  store_desc(args, int_desc(static_cast<int32_t>(position + 1)));
  return SIG_RESULT;
}
