// The code of one procedure as the code generator leaves it: instructions and
// label positions in order, each instruction with the source position it
// came from. Operands keep their symbolic form (label numbers, names, literal
// values), so that the linker can write them either through the icode
// library's builder or as assembler text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/translator/ast.h"

struct CodeOperand {
  enum class Kind : uint8_t {
    None,
    Number,    // n: number
    Label,     // rel: the label numbered `number`
    String,    // len, off: the characters in `text`
    Real,      // rel: a real literal block with the 64 bits `bits`
    Cset,      // rel: a cset literal block of the characters in `text`
    Global,    // n: the global called `text`
    Field,     // n: the field called `text`
    Argument,  // n: parameter `number`, called `text`
    Local,     // n: local `number`, called `text`
    Static,    // n: static `number` (program-wide), called `text`
  };
  Kind kind = Kind::None;
  int64_t number = 0;
  uint64_t bits = 0;
  std::string text;

  static CodeOperand of_number(int64_t n) { return {Kind::Number, n, 0, {}}; }
  static CodeOperand of_label(int label) { return {Kind::Label, label, 0, {}}; }
  static CodeOperand named(Kind kind, std::string name, int64_t index = 0) {
    return {kind, index, 0, std::move(name)};
  }
};

struct CodeItem {
  enum class Kind : uint8_t { Instruction, Label };
  Kind kind = Kind::Instruction;
  uint16_t opcode = 0;  // Instruction
  CodeOperand operand;  // Instruction
  int label = 0;        // Label: its number
  SourcePos pos;        // Instruction: the node it belongs to
};

struct ProcedureCode {
  const ProcedureDecl* decl = nullptr;
  std::vector<CodeItem> items;
  int label_count = 0;  // labels are numbered 0 .. label_count - 1
};
