#include "interp/traceback.h"

#include <algorithm>

#include "interp/calling.h"
#include "interp/frames.h"
#include "interp/opcodes.h"
#include "interp/proc_blocks.h"
#include "interp/source_lines.h"
#include "runtime/image.h"
#include "runtime/machine_state.h"

namespace {
// More frames than any interpreter stack can hold: the chain is damaged.
constexpr uint32_t FRAME_LIMIT = 1u << 20;
// Field names are NUL-terminated; a damaged table is cut off here.
constexpr uint32_t FIELD_NAME_LIMIT = 256;
// No interpreter stack holds more descriptors than this; a frame that
// counts more arguments is damaged.
constexpr int64_t SLOT_LIMIT = 65535 / 8;

Descriptor slot(Addr args, int i) { return load_desc(arg_slot(args, i)); }

void put_image(std::FILE* out, Addr args, int i) { outimage(out, slot(args, i), 0); }

// What is being called: a procedure's name as raw text, anything else as
// its image.
void put_callee(std::FILE* out, Descriptor callee) {
  if (callee.tag == TAG_PROC)
    write_string(out, arena_at<ProcBlock>(callee.val)->name);
  else
    outimage(out, callee, 0);
}

// "(" images of slots first..last separated by "," ")".
void put_list(std::FILE* out, Addr args, int64_t first, int64_t last, const char* open, const char* close) {
  std::fputs(open, out);
  for (int64_t i = first; i <= last; ++i) {
    if (i > first) std::fputc(',', out);
    put_image(out, args, static_cast<int>(i));
  }
  std::fputs(close, out);
}

void put_location(std::FILE* out, Addr ipc) {
  std::fprintf(out, " from line %d in %s", line_of(ipc), file_name_of(ipc));
}

void end_line(std::FILE* out) {
  std::fputc('\n', out);
  std::fflush(out);
}

void frame_line(std::FILE* out, Addr frame) {
  const ProcFrame* f = arena_at<ProcFrame>(frame);
  const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(f->nargs, 0, SLOT_LIMIT));
  const Addr args = frame - 8 * static_cast<uint32_t>(n) - 8;
  std::fputs("   ", out);
  const Descriptor callee = slot(args, 0);
  if (callee.val == 0) {
    std::fputs("????", out);
  } else {
    put_callee(out, callee);
    put_list(out, args, 1, n, "(", ")");
  }
  const Addr call = f->return_ipc - 6;  // the 6-byte call instruction
  if (line_of(call) != 0) put_location(out, call);
  end_line(out);
}

// The name of field number `field` from the icode's field-name table.
void put_field_name(std::FILE* out, Descriptor field) {
  const uint32_t count = (vm.icode.globals - vm.icode.field_names) / 8;
  if (field.tag != TAG_INTEGER || vm.icode.globals < vm.icode.field_names || field.val >= count) {
    std::fputc('?', out);
    return;
  }
  const Addr name = load_desc(vm.icode.field_names + 8 * field.val).val;
  for (uint32_t i = 0; i < FIELD_NAME_LIMIT && load8(name + i) != 0; ++i) std::fputc(load8(name + i), out);
}

// The values of a list construction, and the arguments of a call, lie
// between the result slot and the stack top: no more than that many are
// shown, whatever count the code gave.
int64_t values_on_stack(Addr args) {
  if (vm.stack_top < args + 4) return 0;
  return (int64_t{vm.stack_top} + 4 - args) / 8 - 1;
}

void put_operator(std::FILE* out, uint32_t opcode, Addr args) {
  const Addr block = opcode < OPERATOR_TABLE_SIZE ? operator_blocks[opcode] : 0;
  if (block == 0) {
    std::fprintf(out, "{opcode %u}", opcode);
    return;
  }
  const ProcBlock* p = arena_at<ProcBlock>(block);
  const int16_t params = static_cast<int16_t>(p->param_count & 0xFFFF);
  const bool binary = opcode != OP_GEN_ELEMENTS && opcode != OP_RANDOM_ELEMENT && (params >= 2 || params <= -2);
  std::fputc('{', out);
  if (binary) {
    put_image(out, args, 1);
    std::fputc(' ', out);
    write_string(out, p->name);
    std::fputc(' ', out);
    put_image(out, args, 2);
  } else {
    write_string(out, p->name);
    put_image(out, args, 1);
  }
  std::fputc('}', out);
}

// The form of the operation that raised the error, by the latest opcode.
void put_operation(std::FILE* out) {
  const Addr a = vm.trace_args;
  switch (vm.last_opcode) {
    case OP_CALL:
      put_callee(out, slot(a, 0));
      put_list(out, a, 1, std::min<int64_t>(vm.trace_nargs, values_on_stack(a)), "(", ")");
      return;
    case OP_RANGE:
      std::fputc('{', out);
      put_image(out, a, 1);
      std::fputs(" to ", out);
      put_image(out, a, 2);
      std::fputs(" by ", out);
      put_image(out, a, 3);
      std::fputc('}', out);
      return;
    case OP_SUBSCRIPT:
      std::fputc('{', out);
      put_image(out, a, 1);
      std::fputc('[', out);
      put_image(out, a, 2);
      std::fputs("]}", out);
      return;
    case OP_SECTION:
      std::fputc('{', out);
      put_image(out, a, 1);
      std::fputc('[', out);
      put_image(out, a, 2);
      std::fputc(':', out);
      put_image(out, a, 3);
      std::fputs("]}", out);
      return;
    case OP_SCAN_BEGIN:
      std::fputc('{', out);
      put_image(out, a, 0);
      std::fputs(" ? ..}", out);
      return;
    case OP_ACTIVATE:
      std::fputc('{', out);
      put_image(out, a, 1);
      std::fputs(" @ ", out);
      put_image(out, a, 2);
      std::fputc('}', out);
      return;
    case OP_CREATE:
      std::fputs("{create ..}", out);
      return;
    case OP_FIELD_REF:
      std::fputc('{', out);
      put_image(out, a, 1);
      std::fputs(" . ", out);
      put_field_name(out, slot(a, 2));
      std::fputc('}', out);
      return;
    case OP_LIMIT_INIT:
      std::fputs("limit counter: ", out);
      put_image(out, a, 0);
      return;
    case OP_KEYWORD:  // slot 0 holds the keyword's number
      std::fputs("{&keywd ", out);
      put_image(out, a, 0);
      std::fputc('}', out);
      return;
    case OP_MAKE_LIST:
      put_list(out, a, 1, values_on_stack(a), "{[", "]}");
      return;
    default:
      put_operator(out, vm.last_opcode, a);
  }
}

// Reverses the chain of procedure frames from the current one and returns
// the first (the call of main); each frame's saved_expr_frame word then
// links to the next newer frame, 0 after the current one.
Addr reverse_frame_chain() {
  Addr newer = 0;
  uint32_t count = 0;
  for (Addr f = vm.proc_frame; f != 0 && count < FRAME_LIMIT; ++count) {
    ProcFrame* frame = arena_at<ProcFrame>(f);
    const Addr older = frame->saved_proc_frame;
    frame->saved_expr_frame = newer;
    newer = f;
    f = older;
  }
  return newer;
}
}  // namespace

void traceback(std::FILE* out) {
  std::fputs("Traceback:\n", out);
  uint32_t count = 0;
  for (Addr f = reverse_frame_chain(); f != 0 && count < FRAME_LIMIT; f = arena_at<ProcFrame>(f)->saved_expr_frame) {
    frame_line(out, f);
    ++count;
  }
  std::fputs("   ", out);
  put_operation(out);
  if (vm.ipc != 0) put_location(out, vm.ipc);
  end_line(out);
}
