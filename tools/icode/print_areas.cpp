// The disassembler's names, descriptors and the areas other than code.
#include <cstdio>
#include <cstring>

#include "runtime/descriptor.h"
#include "tools/icode/names.h"
#include "tools/icode/printer.h"
#include "tools/icode/text_escapes.h"
#include "tools/icode/text_lexer.h"

namespace icode {

namespace {

std::string hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%08X", v);
  return b;
}

// Names the disassembler makes up look like this; a name that does is never
// taken as it is, so made-up and real names cannot clash.
bool looks_made_up(const std::string& s) {
  // One of these letters followed by digits alone: "P12" and "g0" match, "P" and "P1a" do not.
  if (s.size() < 2 || std::strchr("LSPgfv", s[0]) == nullptr) return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

// The first index of each distinct text keeps it; the others (and unreadable
// ones) get `prefix` and their index.
std::vector<std::string> symbols_for(const std::vector<std::optional<std::string>>& texts, char prefix,
                                     bool identifiers_only) {
  // For the globals "main", "main" and an unreadable name the result is main, g1, g2. Both real
  // and made-up names enter `taken`. With `identifiers_only`, a text that would need quoting is
  // replaced too.
  std::vector<std::string> out;
  std::set<std::string> taken;
  for (size_t i = 0; i < texts.size(); ++i) {
    const std::optional<std::string>& t = texts[i];
    bool usable = t && !looks_made_up(*t) && !taken.count(*t) &&
                  (!identifiers_only || (is_identifier(*t) && !is_reserved_word(*t)));
    out.push_back(usable ? *t : prefix + std::to_string(i));
    taken.insert(out.back());
  }
  return out;
}

}  // namespace

std::string Printer::quoted_or_ident(const std::string& s) {
  return is_identifier(s) && !is_reserved_word(s) ? s : quote_bytes(s);
}

std::optional<std::string> Printer::name_text(uint32_t len, uint32_t off) const {
  std::string text;
  // A string's tag is its length, so this flag means that the descriptor holds no string.
  if (len & FLAG_NOTSTR) return std::nullopt;
  if (!v_.string_at(off, len, text)) return std::nullopt;
  // Sugar also demands a NUL right after the text: length 4 at offset 10 needs a zero at 14. A
  // name that ends exactly at the end of the string constants therefore fails. The first string_at
  // has already bounded off + len, so the sum cannot wrap.
  if (sugar()) {
    std::string nul;
    if (!v_.string_at(off + len, 1, nul) || nul[0] != 0) return std::nullopt;
  }
  return text;
}

// Fills the three symbol tables that the other printing methods read, so it must run before them.
// Each table is indexed or keyed the way the file refers to its items: blocks by code offset,
// globals and fields by number.
void Printer::choose_symbols() {
  std::vector<std::optional<std::string>> texts;
  std::vector<uint32_t> offsets;
  for (const CodeItem& item : map_.items) {
    if (item.kind != CodeItem::Kind::Proc && item.kind != CodeItem::Kind::Record) continue;
    offsets.push_back(item.offset);
    // The words at 28 and 32 of a block are the length and offset of its name.
    texts.push_back(name_text(v_.word(Area::code, item.offset + 28), v_.word(Area::code, item.offset + 32)));
  }
  std::vector<std::string> syms = symbols_for(texts, 'P', true);
  // Made-up block names carry the code offset instead of the index: the second block, at offset
  // 240, becomes P240 rather than P1. Offsets are distinct, and real names of this form were
  // already refused, so the names stay unique.
  for (size_t i = 0; i < syms.size(); ++i)
    block_symbols_[offsets[i]] = looks_made_up(syms[i]) ? "P" + std::to_string(offsets[i]) : syms[i];

  texts.clear();
  for (uint32_t g = 0; g < v_.size(Area::globals) / 8; ++g) {
    // The name area may be shorter than the globals: with three globals and 16 bytes of names, the
    // third is called g2.
    if (8 * g + 8 <= v_.size(Area::global_names))
      texts.push_back(name_text(v_.word(Area::global_names, 8 * g), v_.word(Area::global_names, 8 * g + 4)));
    else
      texts.push_back(std::nullopt);
  }
  global_symbols_ = symbols_for(texts, 'g', false);

  texts.clear();
  for (uint32_t f = 0; f < v_.size(Area::field_names) / 8; ++f)
    texts.push_back(name_text(v_.word(Area::field_names, 8 * f), v_.word(Area::field_names, 8 * f + 4)));
  field_symbols_ = symbols_for(texts, 'f', false);
}

// Besides returning the label, this records where print_strings must cut the text to define it, so
// references have to be made before the strings are printed. An offset equal to the area's size
// still gets a label; one outside the area is printed as a plain number.
std::string Printer::string_ref(int64_t offset) {
  if (offset < 0 || offset > v_.size(Area::strings)) return std::to_string(offset);
  string_cuts_.insert(static_cast<uint32_t>(offset));
  return "S" + std::to_string(offset);
}

// Sugar shows the text itself when name_text accepts it; otherwise length and offset are spelled
// out, which keeps unusual names exact.
std::string Printer::name_desc(uint32_t len, uint32_t off) {
  if (sugar())
    if (std::optional<std::string> t = name_text(len, off)) return quote_bytes(*t);
  return "str(" + std::to_string(static_cast<int32_t>(len)) + ", " + string_ref(static_cast<int32_t>(off)) + ")";
}

// Picks the most readable notation that still determines both words. The tests run from specific
// tags to general ones, and what matches none of them, such as a null tag with a nonzero value, is
// written as two plain numbers.
std::string Printer::value_desc(uint32_t tag, uint32_t val) {
  const auto sval = static_cast<int32_t>(val);
  if (tag == TAG_NULL && val == 0) return "null";
  if (tag == TAG_INTEGER) return std::to_string(sval);
  if (!(tag & FLAG_NOTSTR)) {
    std::string text;
    // If the string reaches outside the string constants, the explicit form below is used even in
    // Sugar.
    if (sugar() && v_.string_at(val, tag, text)) return quote_bytes(text);
    return "str(" + std::to_string(tag) + ", " + string_ref(sval) + ")";
  }
  if (tag == TAG_PROC) {
    auto it = block_symbols_.find(val);
    if (sval >= 0 && it != block_symbols_.end()) return "proc(" + it->second + ")";
    // A negative value is minus a built-in's number, so -5 prints the name of built-in 5, and a
    // number without a name prints as digits. INT32_MIN is kept out because negating it would
    // overflow.
    if (sval < 0 && sval != INT32_MIN) {
      std::string_view name = builtin_name(-sval);
      return "builtin(" + (name.empty() ? std::to_string(-sval) : std::string(name)) + ")";
    }
    return "proc(" + std::to_string(sval) + ")";
  }
  return "desc(" + hex(tag) + ", " + std::to_string(sval) + ")";
}

std::string Printer::print_fields_and_globals() {
  std::string out;
  for (const std::string& f : field_symbols_) out += "field " + quoted_or_ident(f) + "\n";
  uint32_t count = v_.size(Area::globals) / 8;
  for (uint32_t g = 0; g < count; ++g)
    out += "global " + quoted_or_ident(global_symbols_[g]) + " " +
           value_desc(v_.word(Area::globals, 8 * g), v_.word(Area::globals, 8 * g + 4)) + "\n";
  // Global lines cannot express an empty area or a partial descriptor. With 20 bytes there are two
  // globals and then four single bytes. Code is selected again afterwards because the code text
  // follows this part.
  if (count == 0 || v_.size(Area::globals) % 8) {
    out += ".section globals\n";
    for (uint32_t b = 8 * count; b < v_.size(Area::globals); ++b)
      out += "  .byte " + std::to_string(*v_.at(Area::globals, b)) + "\n";
    out += ".section code\n";
  }
  if (!out.empty()) out += "\n";
  return out;
}

// Writes rows of `per_line` words, which must not be zero. The last word ends its row even when
// the row is short, and leftover bytes follow singly.
std::string Printer::print_words(Area area, uint32_t per_line) {
  std::string out;
  uint32_t n = v_.size(area) / 4;
  for (uint32_t i = 0; i < n; ++i) {
    out += i % per_line ? ", " : "  .word ";
    out += std::to_string(static_cast<int32_t>(v_.word(area, 4 * i)));
    if (i % per_line == per_line - 1 || i == n - 1) out += "\n";
  }
  for (uint32_t b = 4 * n; b < v_.size(area); ++b) out += "  .byte " + std::to_string(*v_.at(area, b)) + "\n";
  return out;
}

std::string Printer::print_descs(Area area, bool names) {
  std::string out;
  uint32_t n = v_.size(area) / 8;
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t tag = v_.word(area, 8 * i), val = v_.word(area, 8 * i + 4);
    // Name areas may hold descriptors that are not strings; those go through value_desc, which can
    // write other tags.
    out += "  .desc " + (names && !(tag & FLAG_NOTSTR) ? name_desc(tag, val) : value_desc(tag, val)) + "\n";
  }
  for (uint32_t b = 8 * n; b < v_.size(area); ++b) out += "  .byte " + std::to_string(*v_.at(area, b)) + "\n";
  return out;
}

std::string Printer::print_entries(Area area) {
  std::string out;
  // The entry size sets how the area is split: a line table of 15 bytes gives two 6-byte entries
  // and three loose bytes.
  const uint32_t size = area == Area::files ? FILE_ENTRY_SIZE : LINE_ENTRY_SIZE;
  uint32_t n = v_.size(area) / size;
  for (uint32_t i = 0; i < n; ++i) {
    out += "  .word " + code_ref(static_cast<int32_t>(v_.word(area, size * i)));
    if (area == Area::files)
      out += ", " + string_ref(static_cast<int32_t>(v_.word(area, size * i + 4))) + "\n";
    else
      out += "\n  .half " + std::to_string(load_u16(v_.at(area, size * i + 4))) + "\n";
  }
  for (uint32_t b = size * n; b < v_.size(area); ++b) out += "  .byte " + std::to_string(*v_.at(area, b)) + "\n";
  return out;
}

std::string Printer::print_strings() {
  std::string out;
  const uint32_t size = v_.size(Area::strings);
  const char* s = reinterpret_cast<const char*>(v_.at(Area::strings, 0));
  uint32_t p = 0;
  while (p < size) {
    if (string_cuts_.count(p)) out += "S" + std::to_string(p) + ":\n";
    // A piece has at least one byte, so the loop always advances. It ends at the next recorded
    // cut, just after a NUL, or at 48 bytes, so a label never falls inside a piece.
    uint32_t end = p + 1;
    while (end < size && !string_cuts_.count(end) && s[end - 1] != 0 && end - p < 48) ++end;
    std::string_view piece(s + p, end - p);
    // .asciz supplies the NUL itself, so it is left out of the quoted text: "main", NUL, "ab"
    // becomes .asciz "main" and .ascii "ab" when no cut intervenes.
    if (piece.back() == 0 && piece.find('\0') == piece.size() - 1)
      out += "  .asciz " + quote_bytes(piece.substr(0, piece.size() - 1)) + "\n";
    else
      out += "  .ascii " + quote_bytes(piece) + "\n";
    p = end;
  }
  // A label at the very end has no byte after it, so the loop cannot reach it.
  if (string_cuts_.count(size)) out += "S" + std::to_string(size) + ":\n";
  return out;
}

std::string Printer::print_sections() {
  std::string out;
  if (!sugar()) {
    uint32_t records = v_.size(Area::records) >= 4 ? v_.word(Area::records, 0) : 0;
    out += ".section records\n" + print_words(Area::records, 8);
    // The field table has one entry per record type for each field, so with three record types
    // each row of three words is one field. Counts of 0 or above 16 fall back to eight per row.
    out += ".section field_table\n" + print_words(Area::field_table, records > 0 && records <= 16 ? records : 8);
    out += ".section field_names\n" + print_descs(Area::field_names, true);
    out += ".section global_names\n" + print_descs(Area::global_names, true);
    out += ".section statics\n" + print_descs(Area::statics, false);
  }
  if (!files_in_stream_) out += ".section files\n" + print_entries(Area::files);
  if (!lines_in_stream_) out += ".section lines\n" + print_entries(Area::lines);
  // Strings come last because the descriptors and file entries above still add cuts through
  // string_ref.
  if (!sugar()) out += ".section strings\n" + print_strings();
  return out;
}

}  // namespace icode
