// write, writes, stop and exit.
#include "functions/builtins.h"
#include "interp/errors.h"
#include "runtime/blocks.h"
#include "runtime/convert.h"
#include "runtime/defaults.h"
#include "runtime/image.h"
#include "runtime/machine_state.h"
#include "runtime/program_end.h"
#include "runtime/scratch.h"
#include "runtime/static_data.h"
#include "runtime/status.h"
#include "runtime/streams.h"

namespace {
// The three functions share one loop and differ in small ways.
enum class Writer { WRITE, WRITES, STOP };

Descriptor slot(Addr args, int i) { return load_desc(arg_slot(args, i)); }

bool is_writable(Addr file) { return (arena_at<FileBlock>(file)->status & FS_WRITE) != 0; }

// Ends the line on `file`; nothing goes to a file that has been closed.
void end_line(Addr file, bool flush) {
  std::FILE* stream = file_stream(file);
  if (stream == nullptr) return;
  std::fputc('\n', stream);
  if (flush) std::fflush(stream);
}

// Flushes `file` unless it has been closed.
void flush_file(Addr file) {
  if (std::FILE* stream = file_stream(file)) std::fflush(stream);
}

// Error 214 when the stream's error indicator is set; false when the error
// was converted.
bool stream_ok(std::FILE* stream) {
  if (stream == nullptr || !std::ferror(stream)) return true;
  run_error(-214, nullptr);
  return false;
}

// Writes one value that is not a file to `file`.
bool write_value(Writer writer, Descriptor x, Addr file) {
  ConvBuffer buffer;
  vm.gc_temps[0] = x;
  if (!is_null(x) && to_string(&vm.gc_temps[0], buffer.addr()) == CV_FAILED) {
    run_error(109, &x);
    return false;
  }
  std::FILE* stream = file_stream(file);
  if (stream == nullptr || is_null(x)) return true;
  write_string(stream, vm.gc_temps[0]);
  if (writer == Writer::STOP) return true;
  if (!stream_ok(stream)) return false;
  if (writer == Writer::WRITES) std::fflush(stream);
  return true;
}

// The loop over the arguments: strings and values convertible to strings are
// written to the current file, a file argument becomes the current file.
// False after an error that &error converted; *current is the file the last
// value went to.
bool write_arguments(Writer writer, int count, Addr args, Addr* current) {
  for (int k = 1; k <= count; ++k) {
    const Descriptor x = slot(args, k);
    if (x.tag == TAG_FILE) {
      if (k > 1 && writer != Writer::WRITES) end_line(*current, writer == Writer::WRITE);
      if (!is_writable(x.val)) {
        run_error(213, &x);
        return false;
      }
      *current = x.val;
      continue;
    }
    if (k == 1 && !is_writable(*current)) {
      run_error(-213, nullptr);
      return false;
    }
    if (!write_value(writer, x, *current)) return false;
  }
  return true;
}

// write and writes: produce the last argument as it was passed (with none,
// slot 0 stays as it is: the function itself).
int write_and_produce(Writer writer, int count, Addr args) {
  Addr current = sdata.output_file;
  vm.gc_temps[0] = null_desc();
  vm.gc_temp_count = 1;
  bool ok = write_arguments(writer, count, args, &current);
  if (ok && writer == Writer::WRITE) {
    end_line(current, false);
    ok = stream_ok(file_stream(current));
    if (ok) flush_file(current);
  }
  vm.gc_temp_count = 0;
  if (!ok) return SIG_FAIL;
  if (count > 0) store_desc(args, slot(args, count));
  return SIG_RESULT;
}
}  // namespace

int fn_write(int count, Addr args) { return write_and_produce(Writer::WRITE, count, args); }

int fn_writes(int count, Addr args) { return write_and_produce(Writer::WRITES, count, args); }

// Writes like write, to standard error by default, and ends the program
// with exit status 1.
int fn_stop(int count, Addr args) {
  Addr current = sdata.errout_file;
  if (!write_arguments(Writer::STOP, count, args, &current)) return SIG_FAIL;
  end_line(current, false);
  end_program(1);
}

// exit(i): ends the program with the low 16 bits of i (default 0) as status.
int fn_exit(Addr args) {
  int32_t status = 0;
  if (default_long(arena_at<Descriptor>(arg_slot(args, 1)), &status, 0) == RC_ERROR) {
    run_error(0, nullptr);
    return SIG_FAIL;
  }
  end_program(status & 0xFFFF);
}
