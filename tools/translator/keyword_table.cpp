/*
 * Maps keyword names to what the code generator emits for them, by a linear search through a
 * constant table. The lexer uses the same search to decide whether "&" and a name form one
 * keyword.
 */
#include "tools/translator/keyword_table.h"

namespace {

// Rows are in alphabetical order, and each instruction number is the row's position counted from
// 1. fail and null take up positions 14 and 23 but hold 0, as their actions use no number. The
// numbers end up in generated code, so a row put in the middle must not renumber the others.
constexpr KeywordInfo keywords[] = {
    {"ascii", KeywordAction::Instruction, 1},
    {"clock", KeywordAction::Instruction, 2},
    {"collections", KeywordAction::Instruction, 3},
    {"cset", KeywordAction::Instruction, 4},
    {"current", KeywordAction::Instruction, 5},
    {"date", KeywordAction::Instruction, 6},
    {"dateline", KeywordAction::Instruction, 7},
    {"digits", KeywordAction::Instruction, 8},
    {"error", KeywordAction::Instruction, 9},
    {"errornumber", KeywordAction::Instruction, 10},
    {"errortext", KeywordAction::Instruction, 11},
    {"errorvalue", KeywordAction::Instruction, 12},
    {"errout", KeywordAction::Instruction, 13},
    {"fail", KeywordAction::Fail, 0},
    {"features", KeywordAction::Instruction, 15},
    {"file", KeywordAction::Instruction, 16},
    {"host", KeywordAction::Instruction, 17},
    {"input", KeywordAction::Instruction, 18},
    {"lcase", KeywordAction::Instruction, 19},
    {"level", KeywordAction::Instruction, 20},
    {"line", KeywordAction::Instruction, 21},
    {"main", KeywordAction::Instruction, 22},
    {"null", KeywordAction::PushNull, 0},
    {"output", KeywordAction::Instruction, 24},
    {"pos", KeywordAction::Instruction, 25},
    {"random", KeywordAction::Instruction, 26},
    {"regions", KeywordAction::Instruction, 27},
    {"source", KeywordAction::Instruction, 28},
    {"storage", KeywordAction::Instruction, 29},
    {"subject", KeywordAction::Instruction, 30},
    {"time", KeywordAction::Instruction, 31},
    {"trace", KeywordAction::Instruction, 32},
    {"ucase", KeywordAction::Instruction, 33},
    {"version", KeywordAction::Instruction, 34},
};

}  // namespace

// The match is exact, including case. The result points into the static table, so it may be kept
// for the whole run.
const KeywordInfo* find_keyword(std::string_view name) {
  for (const KeywordInfo& k : keywords)
    if (k.name == name) return &k;
  return nullptr;
}
