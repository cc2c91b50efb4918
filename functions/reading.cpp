// read and reads: lines and blocks of characters from files open for
// reading (default &input).
#include <algorithm>
#include <cstdio>

#include "functions/builtins.h"
#include "interp/errors.h"
#include "runtime/blocks.h"
#include "runtime/defaults.h"
#include "runtime/line_reader.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/static_data.h"
#include "runtime/status.h"
#include "runtime/streams.h"

namespace {
int fail_on_recorded() {
  run_error(0, nullptr);
  return SIG_FAIL;
}

// Slot 1 defaulted to &input; error 105 when it is not a file.
bool file_or_input(Addr args) {
  return default_file(arena_at<Descriptor>(arg_slot(args, 1)), block_desc(TAG_FILE, sdata.input_file)) != RC_ERROR;
}

// The stream of the file in slot 1, or nullptr after error 212 when the
// file is not open for reading.
std::FILE* reading_stream(Addr args) {
  const Descriptor f = load_desc(arg_slot(args, 1));
  if ((arena_at<FileBlock>(f.val)->status & FS_READ) == 0) {
    run_error(212, &f);
    return nullptr;
  }
  return file_stream(f.val);
}

// The most reads asks of the C library in one call.
constexpr uint32_t READS_PIECE = 32767;
}  // namespace

// read(f): the next line of f without its newline; fails at the end.
int fn_read(Addr args) {
  if (!file_or_input(args)) return fail_on_recorded();
  std::FILE* stream = reading_stream(args);
  if (stream == nullptr) return SIG_FAIL;
  switch (read_line(stream, args)) {
    case RC_OK: return SIG_RESULT;
    case RC_FAIL: return SIG_FAIL;
    default: return fail_on_recorded();
  }
}

// reads(f, i): at most i characters of f (default 1), read straight into
// the string region; fails when nothing is left.
int fn_reads(Addr args) {
  if (!file_or_input(args)) return fail_on_recorded();
  if (default_integer(arena_at<Descriptor>(arg_slot(args, 2)), 1) == RC_ERROR) return fail_on_recorded();
  std::FILE* stream = reading_stream(args);
  if (stream == nullptr) return SIG_FAIL;
  const Descriptor count = load_desc(arg_slot(args, 2));
  if (int_val(count) <= 0) {
    run_error(205, &count);
    return SIG_FAIL;
  }
  const auto wanted = static_cast<uint32_t>(int_val(count));
  if (reserve_string_space(wanted) == RC_ERROR) return fail_on_recorded();
  if (vm.string_region.available() < wanted) system_error("string allocation botch");
  const Addr start = vm.string_region.free;
  uint32_t got = 0;
  while (got < wanted) {
    const uint32_t piece = std::min(wanted - got, READS_PIECE);
    const size_t n = std::fread(arena_range(start + got, piece), 1, piece, stream);
    if (n == 0) break;
    got += static_cast<uint32_t>(n);
  }
  if (got == 0) return SIG_FAIL;
  store_desc(args, str_desc(got, new_string_space(got)));
  return SIG_RESULT;
}
