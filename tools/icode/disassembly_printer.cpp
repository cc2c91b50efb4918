/*
 * Turns the view of an icode file into assembler text. print_disassembly goes straight to the raw
 * dump when that style is asked for or the areas are not laid out; otherwise a Printer maps the
 * code on construction and prints it. Printer::print works in dependency order: symbols are chosen
 * before code and globals refer to them, and the sections are printed last because they consume
 * string positions collected on the way. The pieces are then joined in reading order, which
 * differs from the order they were made in.
 */
#include "tools/icode/disassembly_printer.h"

#include <cstring>

#include "tools/icode/printer.h"
#include "tools/icode/text_escapes.h"

namespace icode {

namespace {

// Drops the zero padding, so the 64 version bytes "I7.0.000" plus 56 zeros compare equal to
// ICODE_VERSION and need no line. Zeros inside the text are kept. `always` forces the line even
// for the usual version.
std::string version_line(const std::string& version, bool always) {
  std::string v = version;
  while (!v.empty() && v.back() == 0) v.pop_back();
  if (!always && v == ICODE_VERSION) return "";
  return ".version " + quote_bytes(v) + "\n";
}

// Every header field, then the image as words, with every computed area
// declared empty so that nothing is added.
std::string print_raw(const ImageView& v) {
  std::string out = "# the header and image as they are\n";
  for (int i = 0; i < HEADER_WORD_COUNT; ++i)
    out += ".header " + std::string(HEADER_FIELD_NAMES[i]) + " " + std::to_string(v.words[i]) + "\n";
  out += version_line(v.version, true);
  for (Area a : {Area::records, Area::field_table, Area::field_names, Area::globals, Area::global_names, Area::statics})
    out += ".section " + std::string(area_name(a)) + "\n";
  out += ".section code\n";
  const auto* p = reinterpret_cast<const uint8_t*>(v.image.data());
  size_t words = v.image.size() / 4;
  for (size_t i = 0; i < words; ++i) {
    out += i % 8 ? ", " : "  .word ";
    out += std::to_string(load_i32(p + 4 * i));
    if (i % 8 == 7 || i == words - 1) out += "\n";
  }
  // A size that is not a multiple of four leaves a tail: 10 image bytes give two words, then bytes
  // 8 and 9.
  for (size_t b = 4 * words; b < v.image.size(); ++b) out += "  .byte " + std::to_string(p[b]) + "\n";
  // A file shorter than its header has no image, and its missing fields read as zero; its real
  // length is recorded here.
  if (!v.header_complete) out += ".truncate " + std::to_string(v.file.size()) + "\n";
  return out;
}

}  // namespace

Printer::Printer(const ImageView& v, DisassemblyStyle style) : v_(v), style_(style), map_(map_code(v)) {}

std::string Printer::print() {
  std::string head = version_line(v_.version, false);
  if (v_.words[1]) head += ".trace " + std::to_string(v_.words[1]) + "\n";
  if (!sugar()) head += ".blockalign 1\n";
  if (!head.empty()) head += "\n";

  choose_symbols();
  print_code();
  std::string globals = print_fields_and_globals();
  std::string sections = print_sections();

  // Label lines are added only now, because the sections printed above also refer to code offsets.
  std::string code;
  for (const auto& [offset, text] : code_text_) {
    if (code_labels_.count(offset)) code += "L" + std::to_string(offset) + ":\n";
    code += text;
  }
  // Labels that fall on omitted items (pooled literals) still need a line.
  for (uint32_t l : code_labels_)
    if (!code_text_.count(l)) code += "L" + std::to_string(l) + ":\n";
  return head + globals + code + sections;
}

std::string print_disassembly(const ImageView& v, DisassemblyStyle style) {
  if (style == DisassemblyStyle::Raw || !v.laid_out) return print_raw(v);
  return Printer(v, style).print();
}

}  // namespace icode
