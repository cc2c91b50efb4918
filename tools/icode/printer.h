// The disassembler's printer for the Sugar and Exact styles. Internal to the
// icode library: disassembly_printer.cpp drives it; print_code.cpp prints the
// code area, print_areas.cpp the other areas and the names.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/icode/code_map.h"
#include "tools/icode/disassembly_printer.h"

namespace icode {

class Printer {
 public:
  Printer(const ImageView& v, DisassemblyStyle style);
  std::string print();

 private:
  bool sugar() const { return style_ == DisassemblyStyle::Sugar; }

  // Names (print_areas.cpp).
  void choose_symbols();
  std::optional<std::string> name_text(uint32_t len, uint32_t off) const;
  std::string name_desc(uint32_t len, uint32_t off);
  std::string value_desc(uint32_t tag, uint32_t val);
  std::string string_ref(int64_t offset);
  static std::string quoted_or_ident(const std::string& s);

  // The areas other than code (print_areas.cpp).
  std::string print_fields_and_globals();
  std::string print_sections();
  std::string print_words(Area area, uint32_t per_line);
  std::string print_descs(Area area, bool names);
  std::string print_entries(Area area);
  std::string print_strings();

  // The code area (print_code.cpp).
  std::string print_code();
  std::string code_ref(int64_t target);
  std::optional<std::string> code_ref_if(int64_t target);
  void print_item(size_t index);
  void print_proc(const CodeItem& item);
  void print_record(const CodeItem& item);
  void print_instruction(const CodeItem& item);
  void print_raw(uint32_t offset, uint32_t size);
  std::string n_operand(int opcode, int32_t n);
  std::string real_text(uint64_t bits) const;
  std::string cset_text(uint32_t at) const;
  bool entries_in_stream(Area area, uint32_t entry_size) const;
  void stream_entries(uint32_t offset);
  void close_scope();

  const ImageView& v_;
  DisassemblyStyle style_;
  CodeMap map_;

  std::map<uint32_t, std::string> block_symbols_;
  std::vector<std::string> global_symbols_;
  std::vector<std::string> field_symbols_;
  std::set<uint32_t> code_labels_;
  std::set<uint32_t> string_cuts_;
  bool files_in_stream_ = false, lines_in_stream_ = false;
  size_t next_file_ = 0, next_line_ = 0;

  // While printing the code: each item's text by offset, and the scope.
  std::map<uint32_t, std::string> code_text_;
  std::string* current_ = nullptr;
  struct Scope {
    std::vector<std::string> params, locals, statics;
    int32_t first_static;
  };
  std::optional<Scope> scope_;
  int32_t statics_so_far_ = 0;
  int32_t records_so_far_ = 0;
};

}  // namespace icode
