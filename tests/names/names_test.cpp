// The built-in functions by number and name, the operator procedure blocks,
// and the name table of string invocation, in the build under test.
#include <gtest/gtest.h>

#include <string>

#include "functions/builtin_table.h"
#include "interp/build_variant.h"
#include "interp/opcodes.h"
#include "interp/proc_blocks.h"
#include "interp/routines.h"
#include "tests/support/test_machine.h"

namespace {
// A string descriptor keeps its length in tag and its address in val, so the bytes are copied by
// length and not up to a terminator.
std::string name_of(Addr block) {
  Descriptor n = arena_at<ProcBlock>(block)->name;
  return std::string(reinterpret_cast<const char*>(arena_range(n.val, n.tag)), n.tag);
}

class Names : public ::testing::Test {
 protected:
  // Runs before each test. The procedure blocks live in the arena, so the machine has to be up
  // before init_proc_blocks builds them.
  void SetUp() override {
    bring_up_test_machine();
    init_routines();
    init_proc_blocks();
  }
};
}  // namespace

// Functions are numbered from 1, and the entries just before and just after them hold 0. The DOS
// build has ten more than the other, numbers 67 to 76.
TEST_F(Names, TheTableHoldsEveryFunctionOfTheBuildWithEmptyEnds) {
  EXPECT_EQ(builtin_count, dos_build ? 76 : 66);
  EXPECT_EQ(builtin_table[0], 0u);
  EXPECT_EQ(builtin_table[builtin_count + 1], 0u);
  struct Row {
    int number;
    const char* name;
    int param_count;
  };
  // A param_count of -1 marks a function taking a varying number of arguments: the lookup test
  // below finds write with 7 arguments and with none.
  for (Row r : {Row{1, "abs", 1}, Row{21, "image", 1}, Row{63, "upto", 4}, Row{65, "write", -1},
                Row{66, "writes", -1}, Row{7, "collect", 0}, Row{3, "bal", 6}}) {
    Addr b = builtin_table[r.number];
    auto* p = arena_at<ProcBlock>(b);
    EXPECT_EQ(name_of(b), r.name);
    EXPECT_EQ(p->kind, TC_PROC);
    EXPECT_EQ(p->size, 36u);
    EXPECT_EQ(p->param_count, r.param_count) << r.name;
    EXPECT_EQ(p->dynamic_count, -1);
    EXPECT_EQ(p->static_count, 0);
    EXPECT_EQ(p->first_static, 0);
  }
  // Numbers from 67 up name functions only in the DOS build, so they are read only there.
  if (dos_build) {
    EXPECT_EQ(name_of(builtin_table[67]), "getch");
    EXPECT_EQ(name_of(builtin_table[70]), "Int86");
    EXPECT_EQ(name_of(builtin_table[76]), "OutPort");
  }
}

// In the rows with a negative static_count, param_count includes workspace beyond the arguments,
// and the negated static_count is the number of arguments. "[]" has 3 and -2 and is invoked with 2
// arguments; ":" has 4 and -3 and is invoked with 3. With a static_count of 0, as for "+",
// param_count is the number of arguments itself.
TEST_F(Names, OperatorBlocksCountTheirWorkspace) {
  struct Row {
    int opcode;
    const char* symbol;
    int param_count, static_count;
  };
  for (Row r : {Row{OP_GEN_ELEMENTS, "!", 2, -1}, Row{OP_RANDOM_ELEMENT, "?", 2, -1},
                Row{OP_REV_EXCHANGE, "<->", 3, -2}, Row{OP_SECTION, ":", 4, -3}, Row{OP_SUBSCRIPT, "[]", 3, -2},
                Row{OP_EXCHANGE, ":=:", 3, -2}, Row{OP_ADD, "+", 2, 0}, Row{OP_NEGATE, "-", 1, 0},
                Row{OP_RANGE, "...", 3, 0}}) {
    Addr b = operator_blocks[r.opcode];
    // Stops the test here, since the next lines would otherwise read a block at address 0.
    ASSERT_NE(b, 0u) << r.symbol;
    EXPECT_EQ(name_of(b), r.symbol);
    EXPECT_EQ(arena_at<ProcBlock>(b)->param_count, r.param_count) << r.symbol;
    EXPECT_EQ(arena_at<ProcBlock>(b)->static_count, r.static_count) << r.symbol;
  }
  // These opcodes have no operator block, which the table shows as 0.
  for (int op : {0, 44, 45, 50, 55, 57, 59}) EXPECT_EQ(operator_blocks[op], 0u) << op;
}

// For an operator the argument count selects the block: "-" gives negation with 1 and subtraction
// with 2, while "+" with 3 finds nothing and returns 0. Names are matched by case, so "int86"
// fails even where "Int86" exists.
TEST_F(Names, StringInvocationFindsFunctionsByNameAndOperatorsByArity) {
  EXPECT_EQ(find_builtin_procedure("write", 7), builtin_table[65]);
  EXPECT_EQ(find_builtin_procedure("write", 0), builtin_table[65]);
  EXPECT_EQ(find_builtin_procedure("-", 1), operator_blocks[OP_NEGATE]);
  EXPECT_EQ(find_builtin_procedure("-", 2), operator_blocks[OP_SUBTRACT]);
  EXPECT_EQ(find_builtin_procedure("+", 3), 0u);
  EXPECT_EQ(find_builtin_procedure("[]", 2), operator_blocks[OP_SUBSCRIPT]);
  EXPECT_EQ(find_builtin_procedure(":", 3), operator_blocks[OP_SECTION]);
  EXPECT_EQ(find_builtin_procedure("...", 3), operator_blocks[OP_RANGE]);
  EXPECT_EQ(find_builtin_procedure("int86", 1), 0u);
  EXPECT_EQ(find_builtin_procedure("Int86", 1), dos_build ? builtin_table[70] : 0u);
}

TEST_F(Names, BuiltinEntriesIndexTheRoutineTable) {
  for (int k = 1; k <= builtin_count; ++k) {
    uint32_t entry = arena_at<ProcBlock>(builtin_table[k])->entry;
    // The bound must hold before entry is used as an index on the next line, hence ASSERT and not
    // EXPECT.
    ASSERT_LT(entry, ROUTINE_COUNT);
    EXPECT_STREQ(routine_table[entry].name, builtin_infos[k].name);
  }
}
