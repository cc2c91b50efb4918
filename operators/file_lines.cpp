#include "operators/file_lines.h"

#include "interp/errors.h"
#include "operators/routine_args.h"
#include "runtime/blocks.h"

using namespace ops;

int generate_file_lines(Addr args) {
  if ((arena_at<FileBlock>(slot(args, 1).val)->status & FS_READ) == 0) return error_with_slot(212, args, 1);
  system_error("line reader not available");
}
