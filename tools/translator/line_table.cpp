#include "tools/translator/line_table.h"

#include <algorithm>

#include "interp/opcodes.h"

namespace {

// Instructions whose following address can be looked up: everything that
// can raise a run-time error or write a call trace line, and the keyword
// instruction (&line, &file).
bool looked_up_after(uint16_t opcode) {
  switch (opcode) {
    case OP_PUSH_NULL: case OP_PUSH_INT: case OP_PUSH_ONE: case OP_PUSH_MINUS_ONE:
    case OP_PUSH_STR: case OP_PUSH_CSET: case OP_PUSH_REAL:
    case OP_ARG_VAR: case OP_LOCAL_VAR: case OP_STATIC_VAR: case OP_GLOBAL_VAR:
    case OP_FRAME: case OP_FRAME_NOFAIL: case OP_UNFRAME: case OP_SET_FAILURE:
    case OP_JUMP: case OP_ONCE: case OP_DROP: case OP_COPY_TOP:
    case OP_NULL_COPY: case OP_NULL_COPY_OUTER:
    case OP_EXPR_SUSPEND: case OP_EXPR_RETURN: case OP_LIMIT_SUSPEND:
    case OP_FAIL: case OP_PROC_FAIL: case OP_CO_FAIL:
      return false;
    default:
      return true;
  }
}

// Instructions whose own address can be looked up: a call (its line in the
// traceback) and the instructions that write trace lines.
bool looked_up_at(uint16_t opcode) {
  switch (opcode) {
    case OP_CALL: case OP_PROC_RETURN: case OP_PROC_FAIL: case OP_PROC_SUSPEND:
    case OP_CO_RESULT: case OP_CO_FAIL: case OP_ACTIVATE: case OP_FAIL:
      return true;
    default:
      return false;
  }
}

uint32_t icode_line(uint32_t line) { return std::clamp(line, 1u, MAX_ICODE_LINE); }

}  // namespace

std::vector<uint32_t> place_line_entries(const ProcedureCode& code) {
  std::vector<uint32_t> entries(code.items.size(), 0);
  const CodeItem* previous = nullptr;
  uint32_t in_force = 0;
  for (size_t i = 0; i < code.items.size(); ++i) {
    const CodeItem& item = code.items[i];
    if (item.kind != CodeItem::Kind::Instruction) continue;
    uint32_t wanted = icode_line(item.pos.line);
    if (previous && looked_up_after(previous->opcode)) {
      uint32_t previous_line = icode_line(previous->pos.line);
      bool conflict = previous_line != wanted && looked_up_at(item.opcode);
      if (!conflict || item.opcode != OP_CALL) wanted = previous_line;
    }
    if (!previous || wanted != in_force) {
      entries[i] = wanted;
      in_force = wanted;
    }
    previous = &item;
  }
  return entries;
}
