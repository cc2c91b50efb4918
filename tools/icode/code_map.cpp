/*
 * Splits the code area into items by alternating between known blocks and the gaps around them.
 * Procedure blocks are collected first, from the globals. Decoding the gaps then turns up literal
 * blocks, which change the gaps, so it repeats until no block is added. The block map is sorted
 * and free of overlaps, and that keeps the items in order for the binary search in item_at.
 */
#include "tools/icode/code_map.h"

#include <algorithm>

#include "interp/opcodes.h"
#include "runtime/blocks.h"

namespace icode {

namespace {

constexpr uint32_t PROC_HEADER = sizeof(ProcBlock);

struct BlockSpan {
  CodeItem::Kind kind;
  uint32_t size;
};
using Blocks = std::map<uint32_t, BlockSpan>;

// Since the stored blocks are disjoint, only the two neighbours of `at` can collide. Blocks that
// merely touch do not: one at 8 of size 8 leaves 16 free.
bool overlaps(const Blocks& blocks, uint32_t at, uint32_t size) {
  auto it = blocks.upper_bound(at);
  if (it != blocks.end() && it->first < at + size) return true;
  if (it != blocks.begin()) {
    --it;
    if (it->first + it->second.size > at) return true;
  }
  return false;
}

// Returns true only for a newly added block. A known one gives false, which lets the rounds in
// map_code end.
bool add_block(const ImageView& v, Blocks& blocks, int64_t at, CodeItem::Kind kind) {
  uint32_t code = v.size(Area::code);
  if (at < 0 || at >= code || blocks.count(static_cast<uint32_t>(at))) return false;
  uint32_t a = static_cast<uint32_t>(at);
  uint32_t want = kind == CodeItem::Kind::Real ? sizeof(RealBlock)
                  : kind == CodeItem::Kind::Cset ? sizeof(CsetBlock)
                                                 : PROC_HEADER;
  // The fixed part must fit before its words are read; a is below code, so the subtraction cannot
  // wrap.
  if (want > code - a) return false;
  uint32_t size = want;
  uint32_t expected_kind = kind == CodeItem::Kind::Real ? TC_REAL : kind == CodeItem::Kind::Cset ? TC_CSET : TC_PROC;
  if (v.word(Area::code, a) != expected_kind) return false;
  if (kind == CodeItem::Kind::Proc) {
    // A procedure states its own size, which must be the header plus whole 8-byte units and stay
    // inside the area.
    size = v.word(Area::code, a + 4);
    if (size < PROC_HEADER || (size - PROC_HEADER) % 8 || size > code - a) return false;
    if (static_cast<int32_t>(v.word(Area::code, a + 16)) == DYNAMIC_RECORD) kind = CodeItem::Kind::Record;
  }
  if (overlaps(blocks, a, size)) return false;
  blocks[a] = {kind, size};
  return true;
}

// Decodes [from, to) as instructions (raw bytes where that fails) and adds
// the literal blocks that they push.
void decode(const ImageView& v, uint32_t from, uint32_t to, Blocks& blocks, std::vector<CodeItem>& items,
            bool& found) {
  uint32_t p = from;
  while (p < to) {
    if (to - p < 2) {
      items.push_back({CodeItem::Kind::Raw, p, to - p});
      break;
    }
    int op = load_u16(v.at(Area::code, p));
    const OpcodeInfo* info = opcode_info(op);
    uint32_t size = info ? static_cast<uint32_t>(instruction_size(info->operands)) : 0;
    // An unknown opcode, or an instruction that would run into the next block, costs two bytes,
    // joined to the raw item just before it.
    if (!info || size > to - p) {
      if (!items.empty() && items.back().kind == CodeItem::Kind::Raw && items.back().offset + items.back().size == p)
        items.back().size += 2;
      else
        items.push_back({CodeItem::Kind::Raw, p, 2});
      p += 2;
      continue;
    }
    items.push_back({CodeItem::Kind::Instruction, p, size, op});
    // This may insert while map_code iterates over the same map, which std::map allows; a block
    // behind the iterator is picked up only in the next round.
    if (op == OP_PUSH_REAL) found |= add_block(v, blocks, rel_target(v, p), CodeItem::Kind::Real);
    if (op == OP_PUSH_CSET) found |= add_block(v, blocks, rel_target(v, p), CodeItem::Kind::Cset);
    p += size;
  }
}

}  // namespace

size_t CodeMap::item_at(uint32_t offset) const {
  auto it = std::upper_bound(items.begin(), items.end(), offset,
                             [](uint32_t o, const CodeItem& item) { return o < item.offset; });
  // No item starts at or before the offset.
  if (it == items.begin()) return items.size();
  --it;
  return offset < it->offset + it->size ? static_cast<size_t>(it - items.begin()) : items.size();
}

CodeMap map_code(const ImageView& v) {
  Blocks blocks;
  uint32_t globals = v.size(Area::globals) / 8;
  for (uint32_t g = 0; g < globals; ++g) {
    if (v.word(Area::globals, 8 * g) != TAG_PROC) continue;
    add_block(v, blocks, static_cast<int32_t>(v.word(Area::globals, 8 * g + 4)), CodeItem::Kind::Proc);
  }
  CodeMap map;
  // Literal blocks found while decoding change the gaps; decode again until
  // a round finds nothing new (each other round adds a block, so this ends).
  for (bool found = true; found;) {
    found = false;
    map.items.clear();
    uint32_t p = 0;
    for (const auto& [at, span] : blocks) {
      decode(v, p, at, blocks, map.items, found);
      map.items.push_back({span.kind, at, span.size});
      p = at + span.size;
    }
    decode(v, p, v.size(Area::code), blocks, map.items, found);
  }
  return map;
}

}  // namespace icode
