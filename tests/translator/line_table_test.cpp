// Where line-table entries go: the address just after an instruction that can
// raise an error keeps that instruction's line, a call's own address keeps
// the call's.
#include "tools/translator/line_table.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "interp/opcodes.h"

namespace {

// (opcode, line) pairs, with a label item wherever the opcode is 0.
ProcedureCode code_of(const std::vector<std::pair<uint16_t, uint32_t>>& instructions) {
  ProcedureCode code;
  for (auto [opcode, line] : instructions) {
    CodeItem item;
    item.kind = opcode ? CodeItem::Kind::Instruction : CodeItem::Kind::Label;
    item.opcode = opcode;
    item.pos.line = line;
    code.items.push_back(item);
  }
  return code;
}

using Entries = std::vector<uint32_t>;

TEST(LineTable, OneEntryPerChangeOfLine) {
  EXPECT_EQ(place_line_entries(code_of({{OP_FRAME, 3}, {OP_LOCAL_VAR, 3}, {OP_UNFRAME, 3}, {OP_PROC_FAIL, 4}})),
            (Entries{3, 0, 0, 4}));
  // Labels take no space: the entry goes on the instruction after them.
  EXPECT_EQ(place_line_entries(code_of({{OP_UNFRAME, 3}, {0, 0}, {OP_PROC_FAIL, 4}})), (Entries{3, 0, 4}));
}

TEST(LineTable, TheAddressAfterAnOperationKeepsItsLine) {
  // add on line 3, then code of line 4: the entry for line 4 waits one
  // instruction, so that an error in add (reported just after it) says 3.
  EXPECT_EQ(place_line_entries(
                code_of({{OP_PUSH_NULL, 3}, {OP_ADD, 3}, {OP_PUSH_INT, 4}, {OP_PUSH_INT, 4}, {OP_CONCAT, 4}})),
            (Entries{3, 0, 0, 4, 0}));
  // A call's trace line and errors in built-ins look just after the call.
  EXPECT_EQ(place_line_entries(code_of({{OP_CALL, 7}, {OP_LOCAL_VAR, 8}, {OP_ASSIGN, 9}})), (Entries{7, 0, 9}));
}

TEST(LineTable, AConflictGoesToTheCall) {
  // The end of concat (line 5) is the start of a call of line 4: the
  // traceback's line of the call wins.
  EXPECT_EQ(place_line_entries(code_of({{OP_CONCAT, 5}, {OP_CALL, 4}})), (Entries{5, 4}));
  // Against any other instruction that is looked up at its start, the
  // operation before it wins.
  EXPECT_EQ(place_line_entries(code_of({{OP_CONCAT, 5}, {OP_PROC_RETURN, 4}, {OP_PROC_FAIL, 4}})),
            (Entries{5, 0, 4}));
}

TEST(LineTable, LinesAreSixteenBits) {
  EXPECT_EQ(place_line_entries(code_of({{OP_PUSH_NULL, 65535}, {OP_PUSH_NULL, 70000}, {OP_PUSH_NULL, 1}})),
            (Entries{65535, 0, 1}));
}

}  // namespace
