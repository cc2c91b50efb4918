/*
 * Appends each piece of the program to one string as the linker's calls arrive, so the order of
 * those calls is the order of the text. A procedure opens with its header, local and static lines,
 * takes the labels, line marks and instructions that follow, and stays open until end_procedure
 * writes its end line. Operands go through the helpers below, which choose a spelling the
 * assembler can turn back into the same name, bits or set of characters.
 */
#include "tools/translator/text_sink.h"

#include <bit>
#include <charconv>
#include <cstdio>

#include "tools/icode/names.h"
#include "tools/icode/program_builder.h"
#include "tools/icode/text_escapes.h"
#include "tools/icode/text_lexer.h"

namespace {

// A name as an operand or a global: bare where the text form reads it as a
// name, else quoted.
std::string name_operand(const std::string& name) {
  // Both tests are needed: a reserved word can have the form of an identifier, yet written bare it
  // would not be read as a name.
  if (icode::is_identifier(name) && !icode::is_reserved_word(name)) return name;
  return icode::quote_bytes(name);
}

std::string name_list(const std::vector<NameDecl>& names, bool last_collects = false) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += ", ";
    out += names[i].name;
  }
  // With last_collects, a and b give "a, b[]"; an empty list has no name to carry the brackets.
  if (last_collects && !names.empty()) out += "[]";
  return out;
}

// The shortest decimal that reads back as exactly these bits, or the bits.
std::string real_text(uint64_t bits) {
  const double value = std::bit_cast<double>(bits);
  char buffer[64];
  // Without a precision, to_chars gives the fewest digits that read back exactly. The scientific
  // form keeps an exponent even on whole values, so 1.0 becomes "1e+00" and not the integer "1".
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (written.ec == std::errc()) {
    double back = 0;
    auto read = std::from_chars(buffer, written.ptr, back);
    // Bits are compared, not values, because -0.0 equals 0.0 and a NaN equals nothing, itself
    // included.
    if (read.ec == std::errc() && read.ptr == written.ptr && std::bit_cast<uint64_t>(back) == bits)
      return std::string(buffer, written.ptr);
  }
  std::snprintf(buffer, sizeof buffer, "bits 0x%016llx", static_cast<unsigned long long>(bits));
  return buffer;
}

// The members of a cset literal in code order, each once.
std::string cset_members(const std::string& text) {
  icode::CsetBits bits = icode::cset_of(text);
  std::string members;
  // Walking the bit set sorts and removes repeats: "bab" gives "ab". Code 97, for instance, is bit
  // 1 of byte 12. The counter is an int because an 8-bit one could never reach 256.
  for (int c = 0; c < 256; ++c)
    if (bits[c >> 3] & (1u << (c & 7))) members += static_cast<char>(c);
  return members;
}

}  // namespace

void TextSink::initial_trace(int32_t value) { text_ += ".trace " + std::to_string(value) + "\n"; }

void TextSink::global(const std::string& name, const GlobalValue& value) {
  text_ += "global " + name_operand(name);
  if (value.kind == GlobalValue::Kind::Null) text_ += " null";
  // A global of any other kind is written as its name alone.
  if (value.kind == GlobalValue::Kind::Builtin)
    text_ += " builtin(" + std::string(icode::builtin_name(value.builtin)) + ")";
  text_ += "\n";
}

void TextSink::procedure(const ProcedureDecl& proc) {
  text_ += "\nproc " + proc.name.name + "(" + name_list(proc.params, proc.variadic) + ")\n";
  // An empty list gets no line at all, not a keyword without names.
  if (!proc.locals.empty()) text_ += "  local " + name_list(proc.locals) + "\n";
  if (!proc.statics.empty()) text_ += "  static " + name_list(proc.statics) + "\n";
}

void TextSink::record(const RecordDecl& record) {
  text_ += "\nrecord " + record.name.name + "(" + name_list(record.fields) + ")\n";
}

void TextSink::source_file(const std::string& name) { text_ += ".file " + icode::quote_bytes(name) + "\n"; }

void TextSink::source_line(uint32_t line) { text_ += ".line " + std::to_string(line) + "\n"; }

void TextSink::instruction(uint16_t opcode, const CodeOperand& operand) {
  using Kind = CodeOperand::Kind;
  text_ += "  ";
  text_ += icode::mnemonic(opcode);
  switch (operand.kind) {
    case Kind::None: break;
    case Kind::Number: text_ += " " + std::to_string(operand.number); break;
    case Kind::Label: text_ += " " + operand.text; break;
    case Kind::String: text_ += " " + icode::quote_bytes(operand.text); break;
    case Kind::Real: text_ += " " + real_text(operand.bits); break;
    // Reduced to members first, so literals that list the same characters differently give the
    // same text.
    case Kind::Cset: text_ += " " + icode::quote_bytes(cset_members(operand.text), '\''); break;
    case Kind::Global:
    case Kind::Field:
    case Kind::Argument:
    case Kind::Local:
    case Kind::Static: text_ += " " + name_operand(operand.text); break;
  }
  text_ += "\n";
}
