/*
 * Translates the code generator's sink calls into ProgramBuilder calls. Labels wait in a list
 * until an instruction, a block or the end of the file gives them an address; source file and line
 * notes leave them waiting. A procedure has to be announced before its instructions, because
 * static operands are renumbered with the two bases saved there.
 */
#include "tools/translator/builder_sink.h"

#include "interp/opcodes.h"
#include "runtime/descriptor.h"

using icode::Area;
using icode::DescExpr;
using icode::Expr;
using icode::NameSpec;

namespace {
std::vector<NameSpec> name_specs(const std::vector<NameDecl>& names) {
  std::vector<NameSpec> specs;
  for (const NameDecl& n : names) specs.push_back({n.name, std::nullopt});
  return specs;
}
}  // namespace

void BuilderSink::initial_trace(int32_t value) { builder_.image().override_header(1, value); }

// A built-in's descriptor holds its number negated, so built-in 5 is stored as -5. Kinds other
// than Null and Builtin pass no descriptor.
void BuilderSink::global(const std::string& name, const GlobalValue& value) {
  std::optional<DescExpr> desc;
  if (value.kind == GlobalValue::Kind::Null) desc = DescExpr{Expr(TAG_NULL), Expr(0)};
  if (value.kind == GlobalValue::Kind::Builtin) desc = DescExpr{Expr(TAG_PROC), Expr(-value.builtin)};
  builder_.add_global(name, desc, 0);
}

// Aligning comes first so that waiting labels get the address of the block itself and not that of
// the padding before it.
void BuilderSink::start_block() {
  builder_.image().align(Area::code, builder_.block_alignment());
  bind_pending_labels();
}

void BuilderSink::procedure(const ProcedureDecl& proc) {
  icode::ProcSpec spec;
  spec.symbol = proc.name.name;
  spec.params = name_specs(proc.params);
  spec.locals = name_specs(proc.locals);
  spec.statics = name_specs(proc.statics);
  spec.collecting = proc.variadic;
  start_block();
  builder_first_static_ = builder_.add_proc(spec);
  source_first_static_ = proc.first_static;
}

void BuilderSink::record(const RecordDecl& record) {
  icode::RecordSpec spec;
  spec.symbol = record.name.name;
  spec.fields = name_specs(record.fields);
  start_block();
  builder_.add_record(spec);
}

void BuilderSink::source_file(const std::string& name) { builder_.source_file(name, 0); }

void BuilderSink::source_line(uint32_t line) { builder_.source_line(Expr(static_cast<int64_t>(line)), 0); }

void BuilderSink::bind_pending_labels() {
  for (const std::string& name : pending_labels_) builder_.define_label(name, Area::code, 0);
  pending_labels_.clear();
}

void BuilderSink::instruction(uint16_t opcode, const CodeOperand& operand) {
  using Kind = CodeOperand::Kind;
  // Must come before the opcode is added, so that a jump to the label lands on this instruction.
  bind_pending_labels();
  builder_.op(opcode);
  switch (operand.kind) {
    case Kind::None: break;
    case Kind::Number:
    case Kind::Argument:
    case Kind::Local: builder_.operand(Expr(operand.number), 0); break;
    case Kind::Static:
      // Moves a program-wide static number to the builder's numbering by its distance from the
      // procedure's first static. With first statics 7 in the source and 3 in the builder, operand
      // 8 becomes 3 + 8 - 7 = 4.
      builder_.operand(Expr(int64_t{builder_first_static_} + operand.number - source_first_static_), 0);
      break;
    case Kind::Label: builder_.rel_operand(Expr::at(builder_.label(operand.text)), 0); break;
    // A string takes two operands, the descriptor's tag and then its value.
    case Kind::String: {
      DescExpr d = builder_.string_desc(operand.text);
      builder_.operand(d.tag, 0);
      builder_.operand(d.val, 0);
      break;
    }
    case Kind::Real: builder_.rel_operand(Expr::at(builder_.real_literal(operand.bits)), 0); break;
    case Kind::Cset: builder_.rel_operand(Expr::at(builder_.cset_literal(icode::cset_of(operand.text))), 0); break;
    case Kind::Global: builder_.operand(builder_.global_operand(operand.text), 0); break;
    case Kind::Field: builder_.operand(Expr::field_number(operand.text), 0); break;
  }
}

// Labels still waiting are bound to the end of the code first. Any diagnostic empties the result,
// so partial bytes never reach the caller; without one, errors is left untouched.
std::vector<uint8_t> BuilderSink::finish(std::string& errors) {
  bind_pending_labels();
  std::vector<uint8_t> bytes = builder_.finish();
  if (!builder_.diagnostics().empty()) {
    errors = builder_.diagnostics().format("icode");
    bytes.clear();
  }
  return bytes;
}
