#include "interp/errors.h"

#include <cstdio>
#include <cstdlib>

#include "interp/source_lines.h"
#include "runtime/error_table.h"
#include "runtime/machine_state.h"
#include "runtime/program_end.h"
#include "runtime/static_data.h"

namespace {
int32_t error_keyword() { return int_val(keyword_value(sdata.kw_error)); }
void set_error_keyword(int32_t v) { arena_at<KeywordVarBlock>(sdata.kw_error)->value = int_desc(v); }
}  // namespace

void run_error(int number, const Descriptor* offender) {
  if (number != 0) record_error(number, offender);
  int m = std::abs(vm.error_number);
  vm.error_text = error_text_of(m);
  if (vm.proc_frame != 0) {
    if (error_keyword() != 0) {
      set_error_keyword(error_keyword() - 1);
      return;
    }
    std::fprintf(stderr, "Run-time error %d\nFile %s; Line %ld\n", m, file_name_of(vm.ipc),
                 static_cast<long>(line_of(vm.ipc)));
  } else {
    std::fprintf(stderr, "Run-time error %d in startup code\n", m);
  }
  const char* message = error_message(m);
  std::fprintf(stderr, "%s\n", message ? message : "");
  std::fflush(stderr);
  end_fatal();
}

void run_error_fatal(int number, const Descriptor* offender) {
  set_error_keyword(0);
  run_error(number, offender);
  end_fatal();
}

void system_error(const char* message) {
  if (vm.proc_frame != 0)
    std::fprintf(stderr, "System error at line %ld in %s\n%s\n", static_cast<long>(line_of(vm.ipc)),
                 file_name_of(vm.ipc), message);
  else
    std::fprintf(stderr, "System error in startup code\n%s\n", message);
  std::fflush(stderr);
  end_fatal();
}

void startup_error(const char* message) {
  std::fprintf(stderr, "error in startup code\n%s\n", message);
  std::fflush(stderr);
  end_fatal();
}
