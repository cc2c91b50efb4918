/*
 * Gathers the parts of a program and turns them into the bytes of an image. Blocks, instructions,
 * and file and line entries go into image_ as they are added, so call order is layout order.
 * Records, fields, globals and pooled constants are also kept in lists, from which finish fills
 * the areas not marked explicit. Positions not yet known are labels, and names are symbols that
 * resolve answers at the very end. Computing areas can intern more strings, so it has to come
 * before the pools are placed.
 */
#include "tools/icode/program_builder.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "runtime/blocks.h"
#include "tools/icode/names.h"

namespace icode {

namespace {
constexpr int64_t NAMES_AT = 36;  // offset of the first local name in a ProcBlock
static_assert(sizeof(ProcBlock) == NAMES_AT);

int64_t names_size(size_t count) { return NAMES_AT + 8 * static_cast<int64_t>(count); }
int64_t count_of(size_t n) { return static_cast<int64_t>(n); }
}  // namespace

LabelId ProgramBuilder::label(const std::string& name) {
  auto it = named_labels_.find(name);
  if (it != named_labels_.end()) return it->second;
  LabelId id = image_.new_label(name);
  named_labels_.emplace(name, id);
  return id;
}

bool ProgramBuilder::define_label(const std::string& name, Area area, int line) {
  // A failed bind means the label already has a position; the first definition stands.
  if (!image_.bind(label(name), area)) {
    diag_.error(line, "label '" + name + "' is defined twice");
    return false;
  }
  return true;
}

// The index is keyed by the stored bytes, NUL included. Sharing works in one direction: "ab" with
// a NUL also serves a later request without it, but if the plain form comes first, the two are
// stored separately.
LabelId ProgramBuilder::intern(const std::string& text, bool nul) {
  std::string stored = nul ? text + '\0' : text;
  auto it = string_index_.find(stored);
  if (it == string_index_.end() && !nul) it = string_index_.find(text + '\0');
  if (it != string_index_.end()) return it->second;
  LabelId id = image_.new_label("string constant");
  strings_.push_back({stored, id});
  string_index_.emplace(stored, id);
  return id;
}

// Matching by bits keeps 0.0 and -0.0 apart and lets identical NaNs share a block.
LabelId ProgramBuilder::real_literal(uint64_t bits) {
  for (const auto& [b, id] : reals_)
    if (b == bits) return id;
  LabelId id = image_.new_label("real literal");
  reals_.emplace_back(bits, id);
  return id;
}

LabelId ProgramBuilder::cset_literal(const CsetBits& bits) {
  for (const auto& [b, id] : csets_)
    if (b == bits) return id;
  LabelId id = image_.new_label("cset literal");
  csets_.emplace_back(bits, id);
  return id;
}

// The low half is written before the high half, matching the order in which the printer reads
// them.
void ProgramBuilder::put_real_block(Area area, uint64_t bits, int line) {
  image_.put(area, 4, Expr(TC_REAL), line);
  image_.put(area, 4, Expr(static_cast<int64_t>(bits & 0xFFFFFFFFu)), line);
  image_.put(area, 4, Expr(static_cast<int64_t>(bits >> 32)), line);
}

// The count is the caller's and need not match the bits, which lets a block with an unusual count
// be rebuilt exactly.
void ProgramBuilder::put_cset_block(Area area, const CsetBits& bits, const Expr& count, int line) {
  image_.put(area, 4, Expr(TC_CSET), line);
  image_.put(area, 4, count, line);
  image_.put_bytes(area, bits.data(), bits.size());
}

// An opcode takes two bytes, low byte first: 0x0102 is written as 02 01.
void ProgramBuilder::op(int opcode) {
  uint8_t b[2] = {static_cast<uint8_t>(opcode), static_cast<uint8_t>(opcode >> 8)};
  image_.put_bytes(Area::code, b, 2);
}

// Remembers each built-in once, in order of first mention, for compute_globals. The index stays
// symbolic because globals may still be added.
Expr ProgramBuilder::global_operand(const std::string& name) {
  if (builtin_number(name) && std::find(builtins_named_.begin(), builtins_named_.end(), name) == builtins_named_.end())
    builtins_named_.push_back(name);
  return Expr::global_index(name);
}

// Aligning comes first so that the label marks the block and not the padding before it.
void ProgramBuilder::put_block_header(const std::string& symbol, int line) {
  image_.align(Area::code, block_alignment_);
  define_label(symbol, Area::code, line);
  block_symbols_.push_back(symbol);
}

// The block's own name fills the last 8 bytes of the header, at offset 28, and the others follow
// from offset 36.
void ProgramBuilder::put_names(const std::optional<DescExpr>& name, const std::string& symbol,
                               const std::vector<NameSpec>& names, int line) {
  image_.put_desc(Area::code, name ? *name : name_desc(symbol), line);
  for (const NameSpec& n : names) image_.put_desc(Area::code, n.name ? *n.name : name_desc(n.symbol), line);
}

// Writes seven header words, then the names. Parameters, locals and statics must be joined in that
// order, since a reader separates them by the counts alone.
int32_t ProgramBuilder::add_proc(const ProcSpec& s) {
  put_block_header(s.symbol, s.line);
  std::vector<NameSpec> names = s.params;
  names.insert(names.end(), s.locals.begin(), s.locals.end());
  names.insert(names.end(), s.statics.begin(), s.statics.end());
  LabelId entry = image_.new_label(s.symbol + " entry");
  const BlockOverrides& o = s.set;
  const int64_t params = count_of(s.params.size());
  int32_t first_static = statics_so_far_;
  // Advances by the declared statics even when the header words are overridden, so later
  // procedures keep their numbering.
  statics_so_far_ += static_cast<int32_t>(s.statics.size());
  // The returned index follows a constant override; any other expression reaches the header but
  // leaves the running number as the result.
  if (o.first_static && o.first_static->is_constant()) first_static = static_cast<int32_t>(o.first_static->constant);

  Area c = Area::code;
  image_.put(c, 4, o.kind.value_or(Expr(TC_PROC)), s.line);
  // Two parameters and one local give 36 + 8 * 3 = 60.
  image_.put(c, 4, o.size.value_or(Expr(names_size(names.size()))), s.line);
  image_.put(c, 4, o.entry.value_or(Expr::at(entry)), s.line);
  image_.put(c, 4, o.param_count.value_or(Expr(s.collecting ? -params : params)), s.line);
  image_.put(c, 4, o.dynamic_count.value_or(Expr(count_of(s.locals.size()))), s.line);
  image_.put(c, 4, o.static_count.value_or(Expr(count_of(s.statics.size()))), s.line);
  image_.put(c, 4, o.first_static.value_or(Expr(first_static)), s.line);
  put_names(s.name, s.symbol, names, s.line);
  // Bound after the last name, so the default entry is the first instruction added next.
  image_.bind(entry, c);
  return first_static;
}

// Shares the layout of a procedure block but has no code. Fields get program-wide numbers on first
// mention: p(x, y) then q(y, z) makes x 0, y 1 and z 2.
void ProgramBuilder::add_record(const RecordSpec& s) {
  put_block_header(s.symbol, s.line);
  Record r{s.symbol, {}};
  for (const NameSpec& f : s.fields) {
    r.fields.push_back(f.symbol);
    field_number(f.symbol);
  }
  // Must precede the static_count word, which is the record's number and starts at 1.
  records_.push_back(r);
  const BlockOverrides& o = s.set;
  Area c = Area::code;
  image_.put(c, 4, o.kind.value_or(Expr(TC_PROC)), s.line);
  image_.put(c, 4, o.size.value_or(Expr(names_size(s.fields.size()))), s.line);
  image_.put(c, 4, o.entry.value_or(Expr(0)), s.line);
  image_.put(c, 4, o.param_count.value_or(Expr(count_of(s.fields.size()))), s.line);
  // Takes the place of a procedure's number of locals and marks the block as a record constructor.
  image_.put(c, 4, o.dynamic_count.value_or(Expr(DYNAMIC_RECORD)), s.line);
  image_.put(c, 4, o.static_count.value_or(Expr(count_of(records_.size()))), s.line);
  image_.put(c, 4, o.first_static.value_or(Expr(0)), s.line);
  put_names(s.name, s.symbol, s.fields, s.line);
}

int ProgramBuilder::field_number(const std::string& name) {
  auto it = std::find(fields_.begin(), fields_.end(), name);
  if (it != fields_.end()) return static_cast<int>(it - fields_.begin());
  fields_.push_back(name);
  return static_cast<int>(fields_.size() - 1);
}

void ProgramBuilder::add_global(const std::string& name, const std::optional<DescExpr>& value, int line) {
  // One declared global is enough to turn off the computed list.
  mark_explicit(Area::globals);
  // Descriptors take 8 bytes, so the size before this one is added gives its index.
  globals_.push_back({name, value, image_.size(Area::globals) / 8});
  DescExpr d;
  if (value) {
    d = *value;
  } else {
    // Left to resolve, because the block of this name may be defined later.
    d.tag.symbol = Expr::Symbol::DefaultTag;
    d.tag.name = name;
    d.val.symbol = Expr::Symbol::DefaultVal;
    d.val.name = name;
  }
  image_.put_desc(Area::globals, d, line);
}

// The entry holds the code size at this moment, so it must be added before the code it describes.
void ProgramBuilder::source_file(const Expr& name_offset, int line) {
  image_.put(Area::files, 4, Expr(image_.size(Area::code)), line);
  image_.put(Area::files, 4, name_offset, line);
}

void ProgramBuilder::source_line(const Expr& number, int line) {
  image_.put(Area::lines, 4, Expr(image_.size(Area::code)), line);
  image_.put(Area::lines, 2, number, line);
}

void ProgramBuilder::compute_globals() {
  for (const std::string& s : block_symbols_) {
    globals_.push_back({s, DescExpr{Expr(TAG_PROC), Expr::at(label(s))}, image_.size(Area::globals) / 8});
    image_.put_desc(Area::globals, *globals_.back().value, 0);
  }
  for (const std::string& b : builtins_named_) {
    // A block with a built-in's name already has the global and takes precedence.
    if (std::any_of(globals_.begin(), globals_.end(), [&](const Global& g) { return g.name == b; })) continue;
    // Built-ins are told apart from code offsets by a negative value.
    globals_.push_back({b, DescExpr{Expr(TAG_PROC), Expr(-builtin_number(b))}, image_.size(Area::globals) / 8});
    image_.put_desc(Area::globals, *globals_.back().value, 0);
  }
}

void ProgramBuilder::compute_areas() {
  if (!is_explicit(Area::records)) image_.put(Area::records, 4, Expr(count_of(records_.size())), 0);
  if (!is_explicit(Area::field_table)) {
    for (const std::string& f : fields_) {
      for (const Record& r : records_) {
        auto it = std::find(r.fields.begin(), r.fields.end(), f);
        // With p(x, y) and q(y, z) the rows are x: 0, -1; y: 1, 0; z: -1, 1.
        image_.put(Area::field_table, 4, Expr(it == r.fields.end() ? -1 : it - r.fields.begin()), 0);
      }
    }
  }
  if (!is_explicit(Area::field_names))
    for (const std::string& f : fields_) image_.put_desc(Area::field_names, name_desc(f), 0);
  if (!is_explicit(Area::globals)) compute_globals();
  if (!is_explicit(Area::global_names))
    for (const Global& g : globals_) image_.put_desc(Area::global_names, name_desc(g.name), 0);
  if (!is_explicit(Area::statics))
    for (int32_t i = 0; i < statics_so_far_; ++i) image_.put_desc(Area::statics, {Expr(TAG_NULL), Expr(0)}, 0);
}

// Appends the pooled constants and gives their labels positions. Reals come before csets, each
// aligned like a block and bound after the padding; strings are packed without alignment.
void ProgramBuilder::place_pools() {
  for (const auto& [bits, id] : reals_) {
    image_.align(Area::code, block_alignment_);
    image_.bind(id, Area::code);
    put_real_block(Area::code, bits, 0);
  }
  for (const auto& [bits, id] : csets_) {
    image_.align(Area::code, block_alignment_);
    image_.bind(id, Area::code);
    int count = 0;
    for (uint8_t b : bits) count += std::popcount(b);
    put_cset_block(Area::code, bits, Expr(count), 0);
  }
  for (const PooledString& s : strings_) {
    image_.bind(s.label, Area::strings);
    image_.put_bytes(Area::strings, s.bytes.data(), s.bytes.size());
  }
}

// Answers from the finished lists, so it is meant for the final pass. An unknown global or field
// gives nullopt, whereas a default always has an answer.
std::optional<int64_t> ProgramBuilder::resolve(Expr::Symbol kind, const std::string& name) const {
  switch (kind) {
    case Expr::Symbol::Global:
      for (const Global& g : globals_)
        if (g.name == name) return g.index;
      return std::nullopt;
    case Expr::Symbol::Field: {
      auto it = std::find(fields_.begin(), fields_.end(), name);
      if (it == fields_.end()) return std::nullopt;
      return it - fields_.begin();
    }
    case Expr::Symbol::DefaultTag:
    case Expr::Symbol::DefaultVal: {
      // A block wins over a built-in of the same name. With neither, k is 0, so the tag is null
      // and the value 0.
      bool block = std::find(block_symbols_.begin(), block_symbols_.end(), name) != block_symbols_.end();
      int k = builtin_number(name);
      if (kind == Expr::Symbol::DefaultTag) return block || k ? TAG_PROC : TAG_NULL;
      if (block) return image_.offset_of(named_labels_.at(name));
      return -k;
    }
    case Expr::Symbol::None:
      break;
  }
  return std::nullopt;
}

// Any diagnostic, from this step or an earlier one, empties the result, so a caller never gets a
// partial image.
std::vector<uint8_t> ProgramBuilder::finish() {
  compute_areas();
  place_pools();
  std::vector<uint8_t> file =
      image_.finish([this](Expr::Symbol k, const std::string& n) { return resolve(k, n); }, diag_);
  if (!diag_.empty()) file.clear();
  return file;
}

}  // namespace icode
