#include "operators/file_lines.h"

#include "interp/errors.h"
#include "interp/interp.h"
#include "operators/routine_args.h"
#include "runtime/blocks.h"
#include "runtime/line_reader.h"
#include "runtime/status.h"
#include "runtime/scratch.h"
#include "runtime/streams.h"

using namespace ops;

// Generates the lines of the file in slot 1 into slot 0, each read in
// pieces of up to a conversion buffer's size.
int generate_file_lines(Addr args) {
  if ((arena_at<FileBlock>(slot(args, 1).val)->status & FS_READ) == 0) return error_with_slot(212, args, 1);
  for (;;) {
    // The stream is looked up afresh on every resumption: the program may
    // have closed the file in between.
    std::FILE* stream = file_stream(slot(args, 1).val);
    if (stream == nullptr) return SIG_FAIL;
    int read;
    {
      ConvBuffer buffer;  // given back before the line is suspended
      read = read_line(stream, args, buffer.host(), static_cast<int>(CONV_BUFFER_SIZE));
    }
    if (read == RC_FAIL) return SIG_FAIL;
    if (read == RC_ERROR) {
      run_error(0, nullptr);
      return SIG_FAIL;
    }
    const int signal = interp(GEN_BUILTIN, args);
    if (signal != SIG_RESUME) return signal;
  }
}
