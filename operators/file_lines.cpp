#include "operators/file_lines.h"

#include "interp/errors.h"
#include "interp/interp.h"
#include "operators/routine_args.h"
#include "runtime/blocks.h"
#include "runtime/line_reader.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/streams.h"

using namespace ops;

namespace {
enum class LineRead { LINE, END, ERROR };

// Appends n characters of `chunk` to the line being built in slot 0. The
// chunks of a line follow one another at the string region's free end; if
// a collection in the reservation left the line elsewhere, it is copied to
// the end first.
bool append_chunk(Addr args, const char* chunk, uint32_t n, bool first) {
  if (!reserve_strings(n)) return false;
  Descriptor line = slot(args, 0);
  if (!first && line.val + str_len(line) != vm.string_region.free) {
    if (!reserve_strings(uint64_t{str_len(line)} + n)) return false;
    line = slot(args, 0);
    line.val = new_string(line.val, str_len(line));
  }
  const Addr piece = new_string_from_host(chunk, n);
  set_slot(args, 0, str_desc(first ? n : str_len(line) + n, first ? piece : line.val));
  return true;
}

// Reads the next line of the file in slot 1 into slot 0, in chunks of up to
// a conversion buffer's size.
LineRead read_next_line(Addr args) {
  ConvBuffer buffer;
  for (bool first = true;; first = false) {
    std::FILE* stream = file_stream(slot(args, 1).val);
    if (stream == nullptr) return first ? LineRead::END : LineRead::LINE;  // closed meanwhile
    const int n = read_line_chunk(buffer.host(), static_cast<int>(CONV_BUFFER_SIZE), stream);
    if (n == -1) return first ? LineRead::END : LineRead::LINE;
    const uint32_t length = n == -2 ? CONV_BUFFER_SIZE : static_cast<uint32_t>(n);
    if (!append_chunk(args, buffer.host(), length, first)) return LineRead::ERROR;
    if (n != -2) return LineRead::LINE;
  }
}
}  // namespace

int generate_file_lines(Addr args) {
  if ((arena_at<FileBlock>(slot(args, 1).val)->status & FS_READ) == 0) return error_with_slot(212, args, 1);
  for (;;) {
    switch (read_next_line(args)) {
      case LineRead::END:
      case LineRead::ERROR: return SIG_FAIL;
      case LineRead::LINE: break;
    }
    const int signal = interp(GEN_BUILTIN, args);
    if (signal != SIG_RESUME) return signal;
  }
}
