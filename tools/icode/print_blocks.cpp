// The disassembler's procedure and record-constructor blocks.
#include "runtime/blocks.h"
#include "tools/icode/printer.h"
#include "tools/icode/text_lexer.h"

namespace icode {

namespace {

struct BlockWords {
  uint32_t size, entry;
  int32_t params, dynamics, statics, first_static;
  uint32_t name_len, name_off;
  uint32_t count;  // local names
};

// Reads header words at fixed byte offsets from the block's start. The number of names comes from
// the size word alone, not from the three counts: with a 36-byte header and 8 bytes a name, a size
// of 52 gives (52 - 36) / 8 = 2.
BlockWords read_block(const ImageView& v, uint32_t at) {
  auto w = [&](uint32_t o) { return v.word(Area::code, at + o); };
  BlockWords b{w(4), w(8), static_cast<int32_t>(w(12)), static_cast<int32_t>(w(16)), static_cast<int32_t>(w(20)),
               static_cast<int32_t>(w(24)), w(28), w(32), 0};
  b.count = (b.size - sizeof(ProcBlock)) / 8;
  return b;
}

// Gives nothing when the value is the one the rest of the listing implies, so only unexpected
// header words show up.
std::string attribute(const char* key, int64_t value, int64_t default_value) {
  return value == default_value ? "" : std::string(" ") + key + "=" + std::to_string(value);
}

}  // namespace

void Printer::print_proc(const CodeItem& item) {
  const uint32_t at = item.offset;
  BlockWords b = read_block(v_, at);
  // A negative params marks a collecting last parameter, so -3 declares three. Widening first
  // keeps the negation in range for the smallest int32_t.
  const int64_t declared = b.params < 0 ? -int64_t{b.params} : b.params;
  uint32_t np = b.count, nl = 0, ns = 0;
  bool collecting = false;
  // The counts divide the names only if none is negative and their sum matches the size. Otherwise
  // all names are listed as parameters and the odd words appear as attributes: 4 names with counts
  // 1, 1, 1 print params=1 dynamics=1 statics=1.
  if (b.dynamics >= 0 && b.statics >= 0 && declared + b.dynamics + b.statics == b.count) {
    np = static_cast<uint32_t>(declared);
    nl = static_cast<uint32_t>(b.dynamics);
    ns = static_cast<uint32_t>(b.statics);
    collecting = b.params < 0;
  }

  Scope scope{{}, {}, {}, b.first_static};
  std::vector<std::string> decls;
  for (uint32_t i = 0; i < b.count; ++i) {
    uint32_t len = v_.word(Area::code, at + 36 + 8 * i), off = v_.word(Area::code, at + 40 + 8 * i);
    std::optional<std::string> text = name_text(len, off);
    bool plain = text && is_identifier(*text) && !is_reserved_word(*text);
    // A missing name, a non-identifier or a reserved word could not serve as a symbol, so the
    // name's position replaces it and the real descriptor follows after "=".
    std::string symbol = plain ? *text : "v" + std::to_string(i);
    std::string decl = symbol;
    if (!(sugar() && plain)) decl += "=" + name_desc(len, off);
    // Goes straight after the symbol, ahead of any "=" part.
    if (collecting && i + 1 == np) decl.insert(symbol.size(), "[]");
    (i < np ? scope.params : i < np + nl ? scope.locals : scope.statics).push_back(symbol);
    decls.push_back(decl);
  }

  const std::string& symbol = block_symbols_[at];
  std::string line = "proc " + symbol;
  if (np) {
    line += "(";
    for (uint32_t i = 0; i < np; ++i) line += (i ? ", " : "") + decls[i];
    line += ")";
  }
  std::optional<std::string> name = name_text(b.name_len, b.name_off);
  if (!(sugar() && name && *name == symbol)) line += " name=" + name_desc(b.name_len, b.name_off);
  // Code normally starts right after the block, so only another entry is shown.
  if (b.entry != at + b.size) line += " entry=" + code_ref(static_cast<int32_t>(b.entry));
  line += attribute("params", b.params, collecting ? -int64_t{np} : np);
  line += attribute("dynamics", b.dynamics, nl);
  line += attribute("statics", b.statics, ns);
  line += attribute("first_static", b.first_static, statics_so_far_);
  *current_ += line + "  # at " + std::to_string(at) + "\n";
  for (auto [kind, from, count] : {std::tuple{"local", np, nl}, std::tuple{"static", np + nl, ns}}) {
    if (!count) continue;
    std::string d = std::string("  ") + kind + " ";
    for (uint32_t i = 0; i < count; ++i) d += (i ? ", " : "") + decls[from + i];
    *current_ += d + "\n";
  }
  // Added after the header is printed, because the first_static default is the total before this
  // procedure.
  statics_so_far_ += static_cast<int32_t>(ns);
  // From here until close_scope, n_operand can name this procedure's variables.
  scope_ = scope;
}

void Printer::print_record(const CodeItem& item) {
  const uint32_t at = item.offset;
  BlockWords b = read_block(v_, at);
  std::string fields;
  for (uint32_t i = 0; i < b.count; ++i) {
    uint32_t len = v_.word(Area::code, at + 36 + 8 * i), off = v_.word(Area::code, at + 40 + 8 * i);
    std::optional<std::string> text = name_text(len, off);
    std::string f = text ? quoted_or_ident(*text) : "f" + std::to_string(i);
    if (!(sugar() && text)) f += "=" + name_desc(len, off);
    fields += (i ? ", " : "") + f;
  }
  const std::string& symbol = block_symbols_[at];
  std::string line = "record " + symbol + "(" + fields + ")";
  std::optional<std::string> name = name_text(b.name_len, b.name_off);
  if (!(sugar() && name && *name == symbol)) line += " name=" + name_desc(b.name_len, b.name_off);
  line += attribute("entry", static_cast<int32_t>(b.entry), 0);
  line += attribute("params", b.params, b.count);
  // Records are numbered from 1, and the counter still excludes this one.
  line += attribute("number", b.statics, records_so_far_ + 1);
  line += attribute("first_static", b.first_static, 0);
  *current_ += line + "  # at " + std::to_string(at) + "\n";
  ++records_so_far_;
}

}  // namespace icode
