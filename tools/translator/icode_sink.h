// What the linker writes, statement by statement in the order of the
// assembler's text form: a sink either builds the icode file directly
// (BuilderSink) or writes the text that assembles into the same bytes
// (TextSink). Both see exactly the same calls, so `noltc -s` and `noltc`
// agree by construction; the tests check it by assembling the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/translator/procedure_code.h"

// The initial value of a global.
struct GlobalValue {
  enum class Kind : uint8_t { Block, Null, Builtin };
  Kind kind;        // Block: the procedure or record constructor of the same name
  int builtin = 0;  // Builtin: the function's number
};

class IcodeSink {
 public:
  virtual ~IcodeSink() = default;

  virtual void initial_trace(int32_t value) = 0;
  virtual void global(const std::string& name, const GlobalValue& value) = 0;
  // A procedure block; its code follows, up to end_procedure.
  virtual void procedure(const ProcedureDecl& proc) = 0;
  virtual void end_procedure() = 0;
  virtual void record(const RecordDecl& record) = 0;
  // File-name and line-table entries for the code that follows.
  virtual void source_file(const std::string& name) = 0;
  virtual void source_line(uint32_t line) = 0;
  virtual void label(const std::string& name) = 0;
  // Label operands carry the label's name in `operand.text`.
  virtual void instruction(uint16_t opcode, const CodeOperand& operand) = 0;
};
