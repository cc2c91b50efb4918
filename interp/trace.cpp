/*
 * Writes one line per traced event. Each routine first calls begin_line, which counts &trace down
 * and writes the location and indentation, then adds its own text and finishes with end_line,
 * which flushes. When begin_line returns nullptr the routine stops at once, but the count has
 * already gone down. The routines do not test &trace themselves, so callers have to ask tracing()
 * first.
 */
#include "interp/trace.h"

#include <cstdio>

#include "interp/source_lines.h"
#include "runtime/blocks.h"
#include "runtime/image.h"
#include "runtime/machine_state.h"
#include "runtime/static_data.h"
#include "runtime/streams.h"

namespace {
// Counts &trace down, then writes the location prefix and the indentation;
// returns the stream for the rest of the line, or nullptr when &errout has
// been closed and the line is dropped. Call lines are located at the
// instruction after the call, every other line at the instruction being
// executed.
std::FILE* begin_line(Addr location) {
  auto* trace = arena_at<KeywordVarBlock>(sdata.kw_trace);
  // A count of 3 reaches zero after three events; a negative value is never changed, so it does
  // not run out.
  if (int_val(trace->value) > 0) trace->value = int_desc(int_val(trace->value) - 1);
  std::FILE* out = diagnostic_stream();
  if (out == nullptr) return nullptr;
  int line = line_of(location);
  if (line > 0)
    std::fprintf(out, "%.10s: %d\t", file_name_of(location), line);
  else
    std::fputs("\t\t", out);
  for (int i = 0; i < vm.call_level; ++i) std::fputs("| ", out);
  return out;
}

void end_line(std::FILE* out) {
  std::fputc('\n', out);
  std::fflush(out);
}

void name_of(std::FILE* out, Addr proc_block) { write_string(out, arena_at<ProcBlock>(proc_block)->name); }

// The procedure that is running: the block in slot 0 of its argument array.
Addr current_procedure() { return load32(vm.arg_base + 4); }

long serial_of(Addr coexpr) { return static_cast<long>(arena_at<CoexprBlock>(coexpr)->serial); }
}  // namespace


void trace_call(Addr proc_block, int nargs, Addr first_arg) {
  // The instruction pointer has already moved past the call, so the line shown can be later than
  // the call's own.
  std::FILE* out = begin_line(vm.ipc);
  if (out == nullptr) return;
  name_of(out, proc_block);
  std::fputc('(', out);
  for (int i = 0; i < nargs; ++i) {
    if (i > 0) std::fputc(',', out);
    // Arguments are 8-byte descriptors in a row: the third is at first_arg + 16.
    outimage(out, load_desc(first_arg + 8 * static_cast<uint32_t>(i)), 0);
  }
  std::fputc(')', out);
  end_line(out);
}

void trace_return(Addr proc_block, Descriptor result) {
  // Opcodes are 2 bytes long, so stepping back by 2 gives the address of the instruction being
  // executed.
  std::FILE* out = begin_line(vm.ipc - 2);
  if (out == nullptr) return;
  name_of(out, proc_block);
  std::fputs(" returned ", out);
  outimage(out, result, 0);
  end_line(out);
}

void trace_fail(Addr proc_block) {
  std::FILE* out = begin_line(vm.ipc - 2);
  if (out == nullptr) return;
  name_of(out, proc_block);
  std::fputs(" failed", out);
  end_line(out);
}

void trace_suspend(Addr proc_block, Descriptor value) {
  std::FILE* out = begin_line(vm.ipc - 2);
  if (out == nullptr) return;
  name_of(out, proc_block);
  std::fputs(" suspended ", out);
  outimage(out, value, 0);
  end_line(out);
}

void trace_resume(Addr proc_block) {
  std::FILE* out = begin_line(vm.ipc - 2);
  if (out == nullptr) return;
  name_of(out, proc_block);
  std::fputs(" resumed", out);
  end_line(out);
}

// With main running in co-expression 1 and 5 sent to co-expression 2, the text after the
// indentation is "main; #1 : 5 @ #2".
void trace_activation(Addr current, Descriptor transmitted, Addr activated) {
  std::FILE* out = begin_line(vm.ipc - 2);
  if (out == nullptr) return;
  name_of(out, current_procedure());
  std::fprintf(out, "; #%ld : ", serial_of(current));
  outimage(out, transmitted, 0);
  std::fprintf(out, " @ #%ld", serial_of(activated));
  end_line(out);
}

// In the same style, a result of 5 handed back reads "main; #2 returned 5 to #1".
void trace_coexpr_result(Addr current, Descriptor value, Addr activator) {
  std::FILE* out = begin_line(vm.ipc - 2);
  if (out == nullptr) return;
  name_of(out, current_procedure());
  std::fprintf(out, "; #%ld returned ", serial_of(current));
  outimage(out, value, 0);
  std::fprintf(out, " to #%ld", serial_of(activator));
  end_line(out);
}

void trace_coexpr_fail(Addr current, Addr activator) {
  std::FILE* out = begin_line(vm.ipc - 2);
  if (out == nullptr) return;
  name_of(out, current_procedure());
  std::fprintf(out, "; #%ld failed to #%ld", serial_of(current), serial_of(activator));
  end_line(out);
}
