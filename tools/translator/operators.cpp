/*
 * Expands the shared operator lists into constant tables indexed by enum value. The enums are
 * expanded from the same lists, so the order of entries matches without further upkeep.
 */
#include "tools/translator/operators.h"

namespace {

constexpr UnaryOpInfo unary_table[] = {
#define NOLT_UNARY_ENTRY(name, spelling, opcode) {spelling, opcode},
    NOLT_UNARY_OPERATORS(NOLT_UNARY_ENTRY)
#undef NOLT_UNARY_ENTRY
};

constexpr BinaryOpInfo binary_table[] = {
#define NOLT_BINARY_ENTRY(name, spelling, level, assoc, opcode) \
  {spelling, level, Associativity::assoc, opcode},
    NOLT_BINARY_OPERATORS(NOLT_BINARY_ENTRY)
#undef NOLT_BINARY_ENTRY
};

}  // namespace

const UnaryOpInfo& unary_info(UnaryOp op) { return unary_table[static_cast<size_t>(op)]; }
const BinaryOpInfo& binary_info(BinaryOp op) { return binary_table[static_cast<size_t>(op)]; }

bool is_augmentable(BinaryOp op) {
  int level = binary_info(op).level;
  // Scanning sits at level 12, outside the range, so it is named separately.
  return (level >= 4 && level <= 8) || op == BinaryOp::Scan;
}
