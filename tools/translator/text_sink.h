// The sink that writes the assembler's text form (docs/icode-text.md): what
// `noltc -s` prints, and what nlxasm turns into the bytes BuilderSink makes.
#pragma once

#include <string>

#include "tools/translator/icode_sink.h"

class TextSink : public IcodeSink {
 public:
  explicit TextSink(std::string heading) : text_(std::move(heading)) {}

  void initial_trace(int32_t value) override;
  void global(const std::string& name, const GlobalValue& value) override;
  void procedure(const ProcedureDecl& proc) override;
  void end_procedure() override { text_ += "end\n"; }
  void record(const RecordDecl& record) override;
  void source_file(const std::string& name) override;
  void source_line(uint32_t line) override;
  void label(const std::string& name) override { text_ += name + ":\n"; }
  void instruction(uint16_t opcode, const CodeOperand& operand) override;

  const std::string& text() const { return text_; }

 private:
  std::string text_;
};
