// What the code area holds, as far as the rest of the image tells: procedure
// and record-constructor blocks (reached from the globals), real and cset
// literal blocks (reached from the instructions that push them), and
// instructions in between; whatever does not decode is raw bytes.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tools/icode/image_view.h"

namespace icode {

struct CodeItem {
  enum class Kind : uint8_t { Instruction, Proc, Record, Real, Cset, Raw };
  Kind kind;
  uint32_t offset;
  uint32_t size;
  int opcode = 0;  // instructions
};

struct CodeMap {
  std::vector<CodeItem> items;  // in order, covering the code area exactly
  // The item that starts at or covers `offset`; items.size() past the end.
  size_t item_at(uint32_t offset) const;
};

CodeMap map_code(const ImageView& v);

// The operand words of the instruction at `offset`.
inline int32_t operand_at(const ImageView& v, uint32_t offset, int index) {
  return load_i32(v.at(Area::code, offset + 2 + 4 * index));
}
// The target of a relative operand (the first operand) of the instruction at
// `offset`, as an offset from the start of the image.
inline int64_t rel_target(const ImageView& v, uint32_t offset) {
  return int64_t{offset} + 6 + operand_at(v, offset, 0);
}

}  // namespace icode
