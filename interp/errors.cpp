/*
 * Turns a failure into either a failing expression or a report followed by the end of the program.
 * run_error records the error in vm, lets a nonzero &error absorb it, and otherwise prints through
 * write_report and calls end_fatal. system_error and startup_error end the same way but never
 * consult &error. When diagnostic_stream gives null the report is skipped, yet the program still
 * ends.
 */
#include "interp/errors.h"

#include <cstdio>
#include <cstdlib>

#include "interp/source_lines.h"
#include "interp/traceback.h"
#include "runtime/error_table.h"
#include "runtime/image.h"
#include "runtime/machine_state.h"
#include "runtime/program_end.h"
#include "runtime/static_data.h"
#include "runtime/streams.h"

namespace {
int32_t error_keyword() { return int_val(keyword_value(sdata.kw_error)); }
void set_error_keyword(int32_t v) { arena_at<KeywordVarBlock>(sdata.kw_error)->value = int_desc(v); }

// &error converts the error when it is not 0, counting down one per error.
// A negative count never reaches 0 (it stops at the smallest integer).
bool convert_error() {
  // With &error at 2, two errors are converted and the third is reported.
  const int32_t count = error_keyword();
  if (count == 0) return false;
  if (count != INT32_MIN) set_error_keyword(count - 1);
  return true;
}

void write_report(std::FILE* out, int magnitude) {
  if (vm.proc_frame != 0)
    std::fprintf(out, "Run-time error %d\nFile %s; Line %ld\n", magnitude, file_name_of(vm.ipc),
                 static_cast<long>(line_of(vm.ipc)));
  else
    std::fprintf(out, "Run-time error %d in startup code\n", magnitude);
  const char* message = error_message(magnitude);
  std::fprintf(out, "%s\n", message ? message : "");
  if (vm.error_number > 0) {
    std::fputs("offending value: ", out);
    outimage(out, vm.error_offender, 0);
    std::fputc('\n', out);
  }
  std::fflush(out);
  if (vm.proc_frame != 0) traceback(out);
}
}  // namespace

void run_error(int number, const Descriptor* offender) {
  if (number != 0) record_error(number, offender);
  // The sign only tells whether there is an offending value, so -205 and 205 share one message.
  const int magnitude = std::abs(vm.error_number);
  // Set before the conversion, so that a converted error leaves its text in vm too.
  vm.error_text = error_text_of(magnitude);
  if (vm.proc_frame != 0 && convert_error()) return;
  if (std::FILE* out = diagnostic_stream()) write_report(out, magnitude);
  end_fatal();
}

void run_error_fatal(int number, const Descriptor* offender) {
  set_error_keyword(0);
  run_error(number, offender);
  // Not reached, since run_error cannot convert once &error is 0; it upholds [[noreturn]] for the
  // compiler.
  end_fatal();
}

void system_error(const char* message) {
  if (std::FILE* out = diagnostic_stream()) {
    if (vm.proc_frame != 0)
      std::fprintf(out, "System error at line %ld in %s\n%s\n", static_cast<long>(line_of(vm.ipc)),
                   file_name_of(vm.ipc), message);
    else
      std::fprintf(out, "System error in startup code\n%s\n", message);
    std::fflush(out);
  }
  end_fatal();
}

void startup_error(const char* message) {
  if (std::FILE* out = diagnostic_stream()) {
    std::fprintf(out, "error in startup code\n%s\n", message);
    std::fflush(out);
  }
  end_fatal();
}
