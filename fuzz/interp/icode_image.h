// The areas of an icode image as the generator fills them, and the file
// they make: code with labels and relative operands, the data areas, and a
// string pool. The header always describes the areas exactly, so every
// generated file passes the loader's checks; what the code does is the
// fuzzer's business.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint16_t v);
void put32(Bytes& b, uint32_t v);
void set32(Bytes& b, size_t at, uint32_t v);

struct Label {
  uint32_t id;
};

class CodeArea {
 public:
  uint32_t here() const { return static_cast<uint32_t>(bytes_.size()); }
  void op(uint16_t opcode) { put16(bytes_, opcode); }
  void word(uint32_t w) { put32(bytes_, w); }
  void align4() {
    while (bytes_.size() % 4) bytes_.push_back(0);
  }
  Bytes& bytes() { return bytes_; }
  const Bytes& bytes() const { return bytes_; }

  Label new_label();
  void place(Label l);
  bool placed(Label l) const { return labels_[l.id] != UNPLACED; }
  // Writes a relative operand to `l` (from the end of the operand), or the
  // image offset of `l` (a label's value in descriptors), filled in by
  // finish().
  void rel(Label l);
  void offset_of(Label l);
  // Resolves the operands; labels never placed stand for the end of code.
  void finish();

 private:
  static constexpr uint32_t UNPLACED = 0xFFFFFFFFu;
  struct Fixup {
    uint32_t at;
    Label target;
    bool relative;
  };
  Bytes bytes_;
  std::vector<uint32_t> labels_;
  std::vector<Fixup> fixups_;
};

class StringPool {
 public:
  // Offset of a copy of `text` (followed by a NUL when asked) in the string
  // constants.
  uint32_t add(std::string_view text, bool nul);
  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// Everything after the code, in file order.
struct DataAreas {
  Bytes records, field_table, field_names, globals, global_names, statics, file_table, line_table;
};

// The header and the image: code, the data areas, then the strings.
Bytes icode_file(const CodeArea& code, const DataAreas& data, const StringPool& strings, int32_t initial_trace);
