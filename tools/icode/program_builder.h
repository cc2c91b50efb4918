// Building an icode image from the program's parts: procedures and record
// constructors with their names, instructions with label operands, literals,
// string constants, globals, statics, fields, file names and line numbers.
// The assembler drives it from text; a translator can drive it directly.
//
// Every area is computed from the parts unless it is marked explicit, in which
// case it holds exactly the bytes written into it:
//   records       the number of record constructors
//   field_table   for each field (in number order), one entry per record
//                 constructor: the field's index in it, or -1
//   field_names   the fields' names
//   globals       the declared globals; with none declared, every procedure
//                 and record constructor in definition order, then each
//                 built-in function referred to by name
//   global_names  the globals' names
//   statics       a null descriptor for each static of each procedure
// Strings and literal blocks asked for by value are pooled: each distinct one
// is placed once, after everything written explicitly (the strings at the end
// of the string constants, the blocks at the end of the code).
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/icode/image_builder.h"

namespace icode {

// A local name, field name or the like: `symbol` is how instructions refer to
// it; its name descriptor defaults to the symbol's text with a NUL.
struct NameSpec {
  std::string symbol;
  std::optional<DescExpr> name;
};

// Fields of a procedure block that are normally computed.
struct BlockOverrides {
  std::optional<Expr> kind, size, entry, param_count, dynamic_count, static_count, first_static;
};

struct ProcSpec {
  std::string symbol;  // the block's label, its default name and global
  std::optional<DescExpr> name;
  std::vector<NameSpec> params, locals, statics;
  bool collecting = false;  // the last parameter collects the extra arguments
  BlockOverrides set;
  int line = 0;
};

struct RecordSpec {
  std::string symbol;
  std::optional<DescExpr> name;
  std::vector<NameSpec> fields;
  BlockOverrides set;  // static_count is the record number
  int line = 0;
};

using CsetBits = std::array<uint8_t, 32>;
// The bits of the cset of the characters of `members`.
inline CsetBits cset_of(const std::string& members) {
  CsetBits bits{};
  for (char c : members) bits[static_cast<uint8_t>(c) >> 3] |= static_cast<uint8_t>(1u << (static_cast<uint8_t>(c) & 7));
  return bits;
}

class ProgramBuilder {
 public:
  ImageBuilder& image() { return image_; }
  Diagnostics& diagnostics() { return diag_; }

  // Labels by name: created on first mention, defined once.
  LabelId label(const std::string& name);
  bool define_label(const std::string& name, Area area, int line);
  bool has_label(const std::string& name) const { return named_labels_.count(name) != 0; }

  // Procedure and record blocks, `.real` and `.cset` blocks and pooled
  // literals start at a multiple of this (default 4; 1 places them anywhere).
  void set_block_alignment(uint32_t a) { block_alignment_ = a; }
  uint32_t block_alignment() const { return block_alignment_; }

  void mark_explicit(Area area) { explicit_[static_cast<int>(area)] = true; }
  bool is_explicit(Area area) const { return explicit_[static_cast<int>(area)]; }

  // String constants by value, pooled. A text asked for without its NUL may
  // share the bytes of the same text stored with one.
  LabelId intern(const std::string& text, bool nul);
  DescExpr string_desc(const std::string& text) {
    return {Expr(static_cast<int64_t>(text.size())), Expr::at(intern(text, false))};
  }
  DescExpr name_desc(const std::string& text) {
    return {Expr(static_cast<int64_t>(text.size())), Expr::at(intern(text, true))};
  }

  // Literal blocks: pooled, or placed at the end of `area` now.
  LabelId real_literal(uint64_t bits);
  LabelId cset_literal(const CsetBits& bits);
  void put_real_block(Area area, uint64_t bits, int line);
  void put_cset_block(Area area, const CsetBits& bits, const Expr& count, int line);

  // Instructions in the code area: the opcode, then each operand.
  void op(int opcode);
  void operand(const Expr& value, int line) { image_.put(Area::code, 4, value, line); }
  void rel_operand(const Expr& target, int line) { image_.put_rel(Area::code, target, line); }
  // An operand naming a global; a built-in function named this way becomes a
  // global of its own unless globals are declared.
  Expr global_operand(const std::string& name);

  // A procedure block in the code area; its code follows. Returns the index
  // of its first static.
  int32_t add_proc(const ProcSpec& spec);
  void add_record(const RecordSpec& spec);
  // The number of the field called `name`, declared now if it is new.
  int field_number(const std::string& name);
  // A global declared by the program; without a value it holds the procedure
  // or record constructor of that name, else that built-in, else null.
  void add_global(const std::string& name, const std::optional<DescExpr>& value, int line);

  // File-name and line table entries for the code that follows.
  void source_file(const Expr& name_offset, int line);
  void source_file(const std::string& name, int line) { source_file(Expr::at(intern(name, true)), line); }
  void source_line(const Expr& number, int line);

  std::vector<uint8_t> finish();

 private:
  struct Global {
    std::string name;
    std::optional<DescExpr> value;
    uint32_t index;
  };
  struct Record {
    std::string symbol;
    std::vector<std::string> fields;
  };
  void put_block_header(const std::string& symbol, int line);
  void put_names(const std::optional<DescExpr>& name, const std::string& symbol, const std::vector<NameSpec>& names,
                 int line);
  void compute_globals();
  void compute_areas();
  void place_pools();
  std::optional<int64_t> resolve(Expr::Symbol kind, const std::string& name) const;

  ImageBuilder image_;
  Diagnostics diag_;
  std::map<std::string, LabelId> named_labels_;
  uint32_t block_alignment_ = 4;
  std::array<bool, AREA_COUNT> explicit_{};

  struct PooledString {
    std::string bytes;
    LabelId label;
  };
  std::vector<PooledString> strings_;
  std::map<std::string, LabelId> string_index_;
  std::vector<std::pair<uint64_t, LabelId>> reals_;
  std::vector<std::pair<CsetBits, LabelId>> csets_;

  std::vector<std::string> block_symbols_;  // procedures and records, in order
  std::vector<Record> records_;
  std::vector<std::string> fields_;
  std::vector<Global> globals_;
  std::vector<std::string> builtins_named_;
  int32_t statics_so_far_ = 0;
};

}  // namespace icode
