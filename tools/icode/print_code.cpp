// The disassembler's listing of the code area.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "interp/opcodes.h"
#include "runtime/blocks.h"
#include "tools/icode/names.h"
#include "tools/icode/printer.h"
#include "tools/icode/text_escapes.h"
#include "tools/icode/text_lexer.h"

namespace icode {

namespace {

std::string hex(uint32_t v) {
  char b[16];
  std::snprintf(b, sizeof b, "0x%X", v);
  return b;
}

bool is_literal(CodeItem::Kind k) { return k == CodeItem::Kind::Real || k == CodeItem::Kind::Cset; }
bool is_block(CodeItem::Kind k) { return k == CodeItem::Kind::Proc || k == CodeItem::Kind::Record; }

int first_index(const std::vector<std::string>& names, const std::string& s) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == s) return static_cast<int>(i);
  return -1;
}

// An empty range counts as all zero.
bool all_zero(const uint8_t* p, uint32_t size) {
  for (uint32_t i = 0; i < size; ++i)
    if (p[i]) return false;
  return true;
}

int popcount(const uint8_t* bits) {
  int n = 0;
  for (int i = 0; i < 32; ++i) n += std::popcount(bits[i]);
  return n;
}

}  // namespace

// Names a code offset by the item that holds it: if that item starts at 100, target 103 becomes
// its name plus "+3". Blocks go by their symbol; for other items the start is added to
// code_labels_, so a call can create a label. The end of the area is a valid target, named after
// the area's size, while anything beyond it or negative gives nullopt.
std::optional<std::string> Printer::code_ref_if(int64_t target) {
  const uint32_t size = v_.size(Area::code);
  if (target < 0 || target > size) return std::nullopt;
  auto t = static_cast<uint32_t>(target);
  size_t i = map_.item_at(t);
  uint32_t base = i < map_.items.size() ? map_.items[i].offset : size;
  std::string name;
  if (i < map_.items.size() && is_block(map_.items[i].kind)) {
    name = block_symbols_[base];
  } else {
    code_labels_.insert(base);
    name = "L" + std::to_string(base);
  }
  return t == base ? name : name + "+" + std::to_string(t - base);
}

// A target with no name is still printed, as a plain number.
std::string Printer::code_ref(int64_t target) {
  std::optional<std::string> r = code_ref_if(target);
  return r ? *r : std::to_string(target);
}

// Guarantees that the text stands for exactly these bits. Infinities get words, ordinary values
// get the shortest decimal that reads back the same, and whatever fails the round trip is written
// as 16 hex digits.
std::string Printer::real_text(uint64_t bits) const {
  double d;
  std::memcpy(&d, &bits, 8);
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, d);
  std::string text(buf, r.ptr);
  double back = 0;
  std::from_chars(text.data(), text.data() + text.size(), back);
  uint64_t back_bits;
  std::memcpy(&back_bits, &back, 8);
  // Bits are compared, not doubles, so that the two zeros stay distinct. A NaN goes to the hex
  // form even if it parses back, since its text need not show the payload.
  if (std::isnan(d) || back_bits != bits) {
    char b[32];
    std::snprintf(b, sizeof b, "bits 0x%016llX", static_cast<unsigned long long>(bits));
    return b;
  }
  return text;
}

// The 32 bytes of bits follow two header words. Character c is bit c & 7 of byte c >> 3, so 'A'
// (65) is bit 1 of byte 8.
std::string Printer::cset_text(uint32_t at) const {
  std::string members;
  const uint8_t* bits = v_.at(Area::code, at + 8);
  for (int c = 0; c < 256; ++c)
    if (bits[c >> 3] & (1 << (c & 7))) members += static_cast<char>(c);
  return quote_bytes(members, '\'');
}

// Tells whether a table can be shown as directives between the code items. That needs whole
// entries, offsets that never decrease, and each offset at the start of an item or at the end of
// the code. An empty table passes.
bool Printer::entries_in_stream(Area area, uint32_t entry_size) const {
  if (v_.size(area) % entry_size) return false;
  int64_t previous = 0;
  for (uint32_t e = 0; e < v_.size(area); e += entry_size) {
    uint32_t off = v_.word(area, e);
    if (off < previous || off > v_.size(Area::code)) return false;
    size_t i = map_.item_at(off);
    if (i < map_.items.size() && map_.items[i].offset != off) return false;
    // Sugar style prints no literal items, so an entry there has no line of its own to stand
    // before.
    if (sugar() && i < map_.items.size() && is_literal(map_.items[i].kind)) return false;
    previous = off;
  }
  return true;
}

// Prints the entries due up to this offset, files before lines. The two cursors keep their place
// between calls, so each entry appears once and the calls must come in ascending order. Entries of
// a skipped item come out before the next printed one.
void Printer::stream_entries(uint32_t offset) {
  if (files_in_stream_) {
    for (; next_file_ < v_.size(Area::files) && v_.word(Area::files, next_file_) <= offset; next_file_ += FILE_ENTRY_SIZE) {
      uint32_t name = v_.word(Area::files, next_file_ + 4);
      std::string text;
      if (sugar() && v_.c_string_at(name, text))
        *current_ += "  .file " + quote_bytes(text) + "\n";
      else
        *current_ += "  .file " + string_ref(static_cast<int32_t>(name)) + "\n";
    }
  }
  if (lines_in_stream_) {
    for (; next_line_ < v_.size(Area::lines) && v_.word(Area::lines, next_line_) <= offset; next_line_ += LINE_ENTRY_SIZE)
      *current_ += "  .line " + std::to_string(load_u16(v_.at(Area::lines, next_line_ + 4))) + "\n";
  }
}

// Writes to the current item's text, so current_ must be set first; without an open scope it does
// nothing.
void Printer::close_scope() {
  if (scope_) *current_ += "end\n";
  scope_.reset();
}

// Turns an index into a symbol where one identifies it, and otherwise leaves the number, as for an
// index out of range or a variable outside a procedure.
std::string Printer::n_operand(int opcode, int32_t n) {
  // Global and field symbols are unique; local ones need not be, and a name
  // stands for its first use.
  auto pick = [&](const std::vector<std::string>& names, int64_t i) -> std::optional<std::string> {
    if (i < 0 || i >= static_cast<int64_t>(names.size())) return std::nullopt;
    const std::string& s = names[static_cast<size_t>(i)];
    // With locals x, y, x, index 2 is printed as 2, because x would mean index 0.
    if (&names != &global_symbols_ && &names != &field_symbols_ && first_index(names, s) != i) return std::nullopt;
    return s;
  };
  std::optional<std::string> sym;
  switch (opcode) {
    case OP_GLOBAL_VAR:
      sym = pick(global_symbols_, n);
      if (sym) sym = quoted_or_ident(*sym);
      break;
    case OP_FIELD_REF:
      sym = pick(field_symbols_, n);
      if (sym) sym = quoted_or_ident(*sym);
      break;
    case OP_LOCAL_VAR:
      if (scope_) sym = pick(scope_->locals, n);
      break;
    case OP_ARG_VAR:
      if (scope_) sym = pick(scope_->params, n);
      break;
    case OP_STATIC_VAR:
      // Static operands count across the whole program: with first_static 5, operand 6 is the
      // second name here. Widening keeps the subtraction from overflowing.
      if (scope_) sym = pick(scope_->statics, int64_t{n} - scope_->first_static);
      break;
    default:
      break;
  }
  return sym ? *sym : std::to_string(n);
}

void Printer::print_instruction(const CodeItem& item) {
  const OpcodeInfo* info = opcode_info(item.opcode);
  std::string line = "  " + std::string(mnemonic(item.opcode));
  const int32_t a = info->operands == Operands::NONE ? 0 : operand_at(v_, item.offset, 0);
  switch (info->operands) {
    case Operands::NONE: break;
    case Operands::N: line += " " + n_operand(item.opcode, a); break;
    case Operands::REL: {
      int64_t target = rel_target(v_, item.offset);
      // The range check comes before the cast, which could otherwise wrap a target onto an
      // unrelated item.
      size_t t = target >= 0 && target <= UINT32_MAX ? map_.item_at(static_cast<uint32_t>(target)) : map_.items.size();
      // Only a target at the very start of an item can be replaced by that item's value.
      const CodeItem* lit = t < map_.items.size() && map_.items[t].offset == target ? &map_.items[t] : nullptr;
      if (sugar() && item.opcode == OP_PUSH_REAL && lit && lit->kind == CodeItem::Kind::Real) {
        // The low word is stored first.
        line += " " + real_text(uint64_t{v_.word(Area::code, lit->offset + 4)} |
                                uint64_t{v_.word(Area::code, lit->offset + 8)} << 32);
      } else if (sugar() && item.opcode == OP_PUSH_CSET && lit && lit->kind == CodeItem::Kind::Cset &&
                 static_cast<int32_t>(v_.word(Area::code, lit->offset + 4)) == popcount(v_.at(Area::code, lit->offset + 8))) {
        // This form shows no count, so it is used only when the stored count agrees with the bits.
        line += " " + cset_text(lit->offset);
      } else if (std::optional<std::string> ref = code_ref_if(target)) {
        line += " " + *ref;
      } else {
        // Outside the code area there is no label, so the stored operand is printed, not the
        // target computed from it.
        line += " raw " + std::to_string(a);
      }
      break;
    }
    case Operands::LEN_OFF: {
      const int32_t off = operand_at(v_, item.offset, 1);
      std::string text;
      // A negative offset is rejected whatever string_at makes of its unsigned form.
      bool readable = v_.string_at(static_cast<uint32_t>(off), static_cast<uint32_t>(a), text) && off >= 0;
      if (sugar() && readable) {
        line += " " + quote_bytes(text);
      } else {
        line += " " + std::to_string(a) + ", " + string_ref(off);
        if (readable && text.size() <= 40) line += "  # " + quote_bytes(text);
      }
      break;
    }
    case Operands::ABS: line += " " + hex(static_cast<uint32_t>(a)); break;
    case Operands::LEN_ABS:
      line += " " + std::to_string(a) + ", " + hex(static_cast<uint32_t>(operand_at(v_, item.offset, 1)));
      break;
  }
  *current_ += line + "\n";
}

// All-zero bytes shrink to one directive. Others are printed as 16-bit values, eight to a line,
// with an odd last byte by itself: 19 bytes give a line of eight, a line of one and a .byte.
void Printer::print_raw(uint32_t offset, uint32_t size) {
  const uint8_t* p = v_.at(Area::code, offset);
  if (all_zero(p, size)) {
    *current_ += "  .zero " + std::to_string(size) + "\n";
    return;
  }
  uint32_t halves = size / 2;
  for (uint32_t i = 0; i < halves; ++i) {
    *current_ += i % 8 ? ", " : "  .half ";
    *current_ += std::to_string(load_u16(p + 2 * i));
    if (i % 8 == 7 || i == halves - 1) *current_ += "\n";
  }
  if (size % 2) *current_ += "  .byte " + std::to_string(p[size - 1]) + "\n";
}

void Printer::print_item(size_t index) {
  const CodeItem& item = map_.items[index];
  switch (item.kind) {
    case CodeItem::Kind::Instruction: print_instruction(item); break;
    case CodeItem::Kind::Proc: print_proc(item); break;
    case CodeItem::Kind::Record: print_record(item); break;
    case CodeItem::Kind::Raw: print_raw(item.offset, item.size); break;
    case CodeItem::Kind::Real:
      *current_ += "  .real " + real_text(uint64_t{v_.word(Area::code, item.offset + 4)} |
                                          uint64_t{v_.word(Area::code, item.offset + 8)} << 32) + "\n";
      break;
    case CodeItem::Kind::Cset: {
      *current_ += "  .cset " + cset_text(item.offset);
      int32_t count = static_cast<int32_t>(v_.word(Area::code, item.offset + 4));
      // The count is implied by the members and shown only when it differs.
      if (count != popcount(v_.at(Area::code, item.offset + 8))) *current_ += " count=" + std::to_string(count);
      *current_ += "\n";
      break;
    }
  }
}

// The result is empty: the listing is left in code_text_, keyed by item offset. A later item can
// still add a label for an earlier one to code_labels_, so the labels are complete only when the
// loop has ended.
std::string Printer::print_code() {
  files_in_stream_ = entries_in_stream(Area::files, FILE_ENTRY_SIZE);
  lines_in_stream_ = entries_in_stream(Area::lines, LINE_ENTRY_SIZE);
  for (size_t i = 0; i < map_.items.size(); ++i) {
    const CodeItem& item = map_.items[i];
    if (sugar() && is_literal(item.kind)) continue;
    // Padding before a block comes back by itself when blocks are aligned.
    if (sugar() && item.kind == CodeItem::Kind::Raw && item.size < 4 && (item.offset + item.size) % 4 == 0 &&
        i + 1 < map_.items.size() && map_.items[i + 1].kind != CodeItem::Kind::Instruction &&
        map_.items[i + 1].kind != CodeItem::Kind::Raw && all_zero(v_.at(Area::code, item.offset), item.size))
      continue;
    // References into a std::map survive later insertions, so the pointer stays valid.
    current_ = &code_text_[item.offset];
    // The previous procedure's "end" has to precede the directives and header of the new block.
    if (is_block(item.kind)) close_scope();
    stream_entries(item.offset);
    print_item(i);
  }
  // The text at the area's size holds the last "end" and the entries that no item has claimed.
  current_ = &code_text_[v_.size(Area::code)];
  close_scope();
  stream_entries(UINT32_MAX);
  return {};
}

}  // namespace icode
