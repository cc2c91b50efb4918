/*
 * Feeds a translated program to an icode sink in layout order: global symbols, then each
 * procedure's block and code, then the record constructors. A Linker object carries state from one
 * procedure to the next, namely the running label base and the source file last announced, so the
 * procedures must be written in sequence. Line entries are computed per procedure and merged in as
 * the items go out.
 */
#include "tools/translator/linker.h"

#include <algorithm>

#include "tools/translator/line_table.h"

namespace {

// Code labels share one name space with the procedure and record blocks:
// take a prefix that no block name followed by digits can match.
std::string label_prefix(const Program& program) {
  // A procedure named L1 clashes with the prefix "L", so "L_" is tried next. The name must be
  // longer than the prefix, so a procedure named just L is no clash, and the loop ends once the
  // prefix outgrows the names.
  auto clashes = [&](const std::string& prefix) {
    auto matches = [&](const std::string& name) {
      return name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
             std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return c >= '0' && c <= '9'; });
    };
    return std::any_of(program.procedures.begin(), program.procedures.end(),
                       [&](const ProcedureDecl& p) { return matches(p.name.name); }) ||
           std::any_of(program.records.begin(), program.records.end(),
                       [&](const RecordDecl& r) { return matches(r.name.name); });
  };
  std::string prefix = "L";
  while (clashes(prefix)) prefix += "_";
  return prefix;
}

GlobalValue initial_value(const GlobalSymbol& symbol) {
  switch (symbol.kind) {
    case GlobalKind::Procedure:
    case GlobalKind::Record: return {GlobalValue::Kind::Block, 0};
    case GlobalKind::Variable: return {GlobalValue::Kind::Null, 0};
    case GlobalKind::Builtin: break;
  }
  // Only built-ins get here; the value carries the symbol's own index, while blocks and nulls
  // carry 0.
  return {GlobalValue::Kind::Builtin, symbol.index};
}

class Linker {
 public:
  Linker(const Program& program, IcodeSink& sink) : program_(program), sink_(sink), prefix_(label_prefix(program)) {}

  void write_procedure(const ProcedureCode& code) {
    const ProcedureDecl& proc = *code.decl;
    sink_.procedure(proc);
    uint32_t file = proc.name.pos.file;
    // The flag is needed because current_file_ starts at 0, which is also a valid file index;
    // without it a first procedure from file 0 would get no file entry.
    if (!file_written_ || file != current_file_) {
      sink_.source_file(file < program_.files.size() ? program_.files[file] : std::string("?"));
      current_file_ = file;
      file_written_ = true;
    }
    std::vector<uint32_t> lines = place_line_entries(code);
    for (size_t i = 0; i < code.items.size(); ++i) {
      const CodeItem& item = code.items[i];
      if (item.kind == CodeItem::Kind::Label) {
        sink_.label(label_name(item.label));
        continue;
      }
      // The table runs parallel to the items, with 0 meaning no entry. An entry has to precede its
      // instruction to cover that instruction's address.
      if (lines[i]) sink_.source_line(lines[i]);
      if (item.operand.kind == CodeOperand::Kind::Label) {
        CodeOperand target = item.operand;
        // The sink refers to labels by text, so the number is turned into the same name that the
        // label item gets.
        target.text = label_name(static_cast<int>(target.number));
        sink_.instruction(item.opcode, target);
      } else {
        sink_.instruction(item.opcode, item.operand);
      }
    }
    sink_.end_procedure();
    // Moves the base past this procedure's labels so that names stay unique across the program:
    // with 3 labels here, 0 to 2 become L1 to L3 and the next procedure starts at L4.
    label_base_ += code.label_count;
  }

 private:
  std::string label_name(int label) const { return prefix_ + std::to_string(label_base_ + label + 1); }

  const Program& program_;
  IcodeSink& sink_;
  const std::string prefix_;
  int label_base_ = 0;
  uint32_t current_file_ = 0;
  bool file_written_ = false;
};

}  // namespace

void link_program(const Program& program, const std::vector<ProcedureCode>& code, const LinkOptions& options,
                  IcodeSink& sink) {
  if (options.trace) sink.initial_trace(-1);
  for (const GlobalSymbol& symbol : program.global_symbols) sink.global(symbol.name, initial_value(symbol));
  Linker linker(program, sink);
  for (const ProcedureCode& procedure : code) linker.write_procedure(procedure);
  for (const RecordDecl& record : program.records) sink.record(record);
}
