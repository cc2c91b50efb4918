// The sink that builds the icode file through the icode library's
// ProgramBuilder, making the calls that the assembler makes for the text that
// TextSink writes (labels are bound at the next thing emitted, blocks are
// aligned before they are placed, names are looked up as the text names them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/icode/program_builder.h"
#include "tools/translator/icode_sink.h"

class BuilderSink : public IcodeSink {
 public:
  void initial_trace(int32_t value) override;
  void global(const std::string& name, const GlobalValue& value) override;
  void procedure(const ProcedureDecl& proc) override;
  void end_procedure() override {}
  void record(const RecordDecl& record) override;
  void source_file(const std::string& name) override;
  void source_line(uint32_t line) override;
  void label(const std::string& name) override { pending_labels_.push_back(name); }
  void instruction(uint16_t opcode, const CodeOperand& operand) override;

  // The file's bytes, or empty with the builder's messages in `errors`.
  std::vector<uint8_t> finish(std::string& errors);

 private:
  void bind_pending_labels();
  void start_block();

  icode::ProgramBuilder builder_;
  std::vector<std::string> pending_labels_;
  // The open procedure's first static as the builder numbered it, and as the
  // resolver did (static operands are program-wide numbers).
  int32_t builder_first_static_ = 0;
  int source_first_static_ = 0;
};
