// The operators of the source language, in two tables that the parser, the
// tree printer and the code generator share.
//
// UNARY(Name, spelling, opcode): a prefix operator (level 2). opcode is the
// instruction that applies it, or 0 where the operator has a code shape of its
// own (not, repeated alternation).
//
// BINARY(Name, spelling, level, associativity, opcode): an infix operator.
// Levels run from 3 (tightest) to 13 (loosest); level 10 is `to ... by`, which
// is a node of its own. opcode is 0 for the operators that have a code shape
// of their own (limitation, alternation, scanning, conjunction).
#pragma once

#include <cstdint>
#include <string_view>

#include "interp/opcodes.h"

#define NOLT_UNARY_OPERATORS(X)                 \
  X(Not, "not", 0)                              \
  X(RepeatedAlternation, "|", 0)                \
  X(GenerateElements, "!", OP_GEN_ELEMENTS)     \
  X(Size, "*", OP_SIZE_OF)                      \
  X(Numeric, "+", OP_NUMERIC)                   \
  X(Negate, "-", OP_NEGATE)                     \
  X(DerefValue, ".", OP_DEREF_VALUE)            \
  X(TestNull, "/", OP_TEST_NULL)                \
  X(TestNonNull, "\\", OP_TEST_NONNULL)         \
  X(TabMatch, "=", OP_TAB_MATCH)                \
  X(RandomElement, "?", OP_RANDOM_ELEMENT)      \
  X(Complement, "~", OP_CSET_COMPLEMENT)        \
  X(ActivateNull, "@", OP_ACTIVATE)             \
  X(Refresh, "^", OP_REFRESH_COEXPR)

#define NOLT_BINARY_OPERATORS(X)                       \
  X(Limit, "\\", 3, Left, 0)                           \
  X(Activate, "@", 3, Left, OP_ACTIVATE)               \
  X(Power, "^", 4, Right, OP_EXPONENT)                 \
  X(Multiply, "*", 5, Left, OP_MULTIPLY)               \
  X(Divide, "/", 5, Left, OP_DIVIDE)                   \
  X(Remainder, "%", 5, Left, OP_REMAINDER)             \
  X(CsetIntersection, "**", 5, Left, OP_CSET_INTER)    \
  X(Add, "+", 6, Left, OP_ADD)                         \
  X(Subtract, "-", 6, Left, OP_SUBTRACT)               \
  X(CsetUnion, "++", 6, Left, OP_CSET_UNION)           \
  X(CsetDifference, "--", 6, Left, OP_CSET_DIFF)       \
  X(Concat, "||", 7, Left, OP_CONCAT)                  \
  X(ListConcat, "|||", 7, Left, OP_LIST_CONCAT)        \
  X(LessNum, "<", 8, Left, OP_LT_NUM)                  \
  X(LessEqualNum, "<=", 8, Left, OP_LE_NUM)            \
  X(EqualNum, "=", 8, Left, OP_EQ_NUM)                 \
  X(GreaterEqualNum, ">=", 8, Left, OP_GE_NUM)         \
  X(GreaterNum, ">", 8, Left, OP_GT_NUM)               \
  X(NotEqualNum, "~=", 8, Left, OP_NE_NUM)             \
  X(LessStr, "<<", 8, Left, OP_LT_STR)                 \
  X(LessEqualStr, "<<=", 8, Left, OP_LE_STR)           \
  X(EqualStr, "==", 8, Left, OP_EQ_STR)                \
  X(GreaterEqualStr, ">>=", 8, Left, OP_GE_STR)        \
  X(GreaterStr, ">>", 8, Left, OP_GT_STR)              \
  X(NotEqualStr, "~==", 8, Left, OP_NE_STR)            \
  X(Same, "===", 8, Left, OP_SAME)                     \
  X(NotSame, "~===", 8, Left, OP_NOT_SAME)             \
  X(Alternation, "|", 9, Left, 0)                      \
  X(Assign, ":=", 11, Right, OP_ASSIGN)                \
  X(ReversibleAssign, "<-", 11, Right, OP_REV_ASSIGN)  \
  X(Exchange, ":=:", 11, Right, OP_EXCHANGE)           \
  X(ReversibleExchange, "<->", 11, Right, OP_REV_EXCHANGE) \
  X(Scan, "?", 12, Left, 0)                            \
  X(Conjunction, "&", 13, Left, 0)

enum class UnaryOp : uint8_t {
#define NOLT_ENUM_ENTRY(name, ...) name,
  NOLT_UNARY_OPERATORS(NOLT_ENUM_ENTRY)
#undef NOLT_ENUM_ENTRY
};

enum class BinaryOp : uint8_t {
#define NOLT_ENUM_ENTRY(name, ...) name,
  NOLT_BINARY_OPERATORS(NOLT_ENUM_ENTRY)
#undef NOLT_ENUM_ENTRY
};

enum class Associativity : uint8_t { Left, Right };

struct UnaryOpInfo {
  std::string_view spelling;
  uint16_t opcode;  // 0: compiled by a shape of its own
};

struct BinaryOpInfo {
  std::string_view spelling;
  int level;
  Associativity associativity;
  uint16_t opcode;  // 0: compiled by a shape of its own
};

constexpr int LEVEL_TO_BY = 10;
constexpr int LEVEL_LOOSEST = 13;

const UnaryOpInfo& unary_info(UnaryOp op);
const BinaryOpInfo& binary_info(BinaryOp op);

// `e1 op:= e2` exists for the operators of levels 4 to 8 and for scanning.
bool is_augmentable(BinaryOp op);
