// Opcode numbers and their attributes, generated from interp/opcodes.def.
// Header-only, so that the icode tools can use it without the interpreter.
#pragma once

#include <cstdint>

enum Opcode : uint16_t {
#define OPCODE(code, name, operands, twin) name = code,
#include "interp/opcodes.def"
};

inline constexpr int OPCODE_LIMIT = 97;      // opcodes lie in 1..96
inline constexpr int OPERATOR_COUNT = 43;    // operators are opcodes 1..43
inline constexpr int OPERATOR_TABLE_SIZE = 60;

enum class Operands : uint8_t { NONE, N, REL, LEN_OFF, ABS, LEN_ABS };

struct OpcodeInfo {
  const char* name;  // "OP_CALL"; nullptr for numbers that are no opcode
  Operands operands;
  uint16_t twin;     // resolved form, or 0
};

struct OperatorInfo {
  const char* symbol;  // as string invocation names it
  uint8_t arity;       // real operands
  uint8_t deref;       // bit i: dereference operand i first
  bool generator;
  bool workspace;
};

namespace opcode_detail {
struct OpcodeTable {
  OpcodeInfo entries[OPCODE_LIMIT];
  constexpr OpcodeTable() : entries{} {
#define OPCODE(code, name, operands, twin) entries[code] = {#name, Operands::operands, twin};
#include "interp/opcodes.def"
  }
};
struct OperatorTable {
  OperatorInfo entries[OPERATOR_COUNT + 1];
  constexpr OperatorTable() : entries{} {
#define OPERATOR(code, name, symbol, arity, deref, generator, workspace, routine) \
  entries[code] = {symbol, arity, deref, generator != 0, workspace != 0};
#include "interp/opcodes.def"
  }
};
}  // namespace opcode_detail

inline constexpr opcode_detail::OpcodeTable opcode_table{};
inline constexpr opcode_detail::OperatorTable operator_info_table{};

// Attributes of `op`, or nullptr when the number is not an opcode.
inline constexpr const OpcodeInfo* opcode_info(int op) {
  return op > 0 && op < OPCODE_LIMIT && opcode_table.entries[op].name ? &opcode_table.entries[op] : nullptr;
}
inline constexpr const OperatorInfo* operator_info(int op) {
  return op >= 1 && op <= OPERATOR_COUNT ? &operator_info_table.entries[op] : nullptr;
}
// Bytes the instruction occupies: the opcode and its operands.
inline constexpr int instruction_size(Operands o) {
  switch (o) {
    case Operands::NONE: return 2;
    case Operands::N:
    case Operands::REL:
    case Operands::ABS: return 6;
    case Operands::LEN_OFF:
    case Operands::LEN_ABS: return 10;
  }
  return 2;
}

static_assert(opcode_info(64) == nullptr && opcode_info(79) == nullptr && opcode_info(90) == nullptr);
static_assert(opcode_info(OP_JUMP)->twin == OP_JUMP_ABS && opcode_info(OP_FRAME)->twin == OP_FRAME_ABS);
static_assert(operator_info(OP_SECTION)->arity == 3 && operator_info(OP_SECTION)->workspace);
