// The marks that say where the loop wrote fused opcodes, as the loop reads
// them from the byte table: exact for every fused opcode (those that share
// one byte value included), absent outside the code area, forgotten when a
// program starts.
#include <gtest/gtest.h>

#include <vector>

#include "interp/fused_code.h"
#include "tests/support/test_machine.h"

namespace {
// Writes instructions one after another into the code area.
struct CodeWriter {
  Addr at;
  Addr op(uint16_t opcode) {
    store16(at, opcode);
    at += 2;
    return at - 2;
  }
  Addr op(uint16_t opcode, uint32_t operand) {
    const Addr start = op(opcode);
    store32(at, operand);
    at += 4;
    return start;
  }
};

class FusedMarks : public ::testing::Test {
 protected:
  void SetUp() override {
    code_ = bring_up_test_machine({.icode_size = 256});
    vm.icode.code = code_;
    vm.icode.records = code_ + 256;
    CodeWriter w{code_};
    // v := ((x + 1) + 1) + 1, all three constants push_one.
    chain_ = w.op(OP_PUSH_NULL);
    w.op(OP_LOCAL_VAR, 0);
    w.op(OP_PUSH_NULL);
    w.op(OP_PUSH_NULL);
    w.op(OP_PUSH_NULL);
    w.op(OP_LOCAL_VAR, 1);
    for (int i = 0; i < 3; ++i) {
      w.op(OP_PUSH_ONE);
      w.op(OP_ADD);
    }
    w.op(OP_ASSIGN);
    // push_null; local_var; call: the shortest sequence that fuses.
    null_local_ = w.op(OP_PUSH_NULL);
    w.op(OP_LOCAL_VAR, 0);
    w.op(OP_CALL, 0);
    // push_int; call: tried, and nothing fits.
    tried_ = w.op(OP_PUSH_INT, 5);
    w.op(OP_CALL, 0);
    fused_code_reset();
  }

  Addr code_ = 0, chain_ = 0, null_local_ = 0, tried_ = 0;
};

TEST_F(FusedMarks, EachFusedOpcodeCountsOnlyWhereTheLoopWroteIt) {
  constexpr uint16_t chain = OPF_ASSIGN_CHAIN + 7;
  static_assert(fused_byte_mark(fused_mark(chain)) == FUSED_BYTE_SHARED &&
                fused_byte_mark(fused_mark(chain - 1)) == FUSED_BYTE_SHARED);
  fuse_after_push_null(chain_);
  fuse_after_push_null(null_local_);
  fuse_after_push_constant(tried_);
  ASSERT_EQ(load16(chain_), chain);
  ASSERT_EQ(load16(null_local_), OPF_NULL_LOCAL);
  ASSERT_EQ(load16(tried_), OP_PUSH_INT);

  EXPECT_TRUE(is_fused_at(chain_, chain));
  EXPECT_FALSE(is_fused_at(chain_, chain - 1));  // the same byte, another opcode
  EXPECT_FALSE(is_fused_at(chain_, OPF_NULL_LOCAL));
  EXPECT_TRUE(is_fused_at(null_local_, OPF_NULL_LOCAL));
  EXPECT_FALSE(is_fused_at(null_local_, OPF_NULL_ARG));
  EXPECT_FALSE(is_fused_at(null_local_ + 2, OPF_NULL_LOCAL));
  EXPECT_EQ(fused_mark_at(tried_), FUSED_TRIED);
  EXPECT_FALSE(untried_at(tried_));
  for (const uint16_t fused : {OPF_NULL_LOCAL, chain}) {
    EXPECT_FALSE(is_fused_at(tried_, fused));
    EXPECT_FALSE(is_fused_at(code_ + 256, fused));
    EXPECT_FALSE(is_fused_at(code_ - 2, fused));
  }

  // A program starts: every mark is gone.
  fused_code_reset();
  for (const Addr at : {chain_, null_local_, tried_}) EXPECT_TRUE(untried_at(at));
  EXPECT_FALSE(is_fused_at(chain_, chain));
  EXPECT_FALSE(is_fused_at(null_local_, OPF_NULL_LOCAL));
}

TEST_F(FusedMarks, NothingFusesOutsideTheCodeArea) {
  // The same sequence just past the code area: the table reads as never
  // tried there, and the fusing routine leaves it alone.
  vm.icode.records = null_local_;
  fused_code_reset();
  EXPECT_TRUE(untried_at(null_local_));
  fuse_after_push_null(null_local_);
  EXPECT_EQ(load16(null_local_), OP_PUSH_NULL);
  EXPECT_TRUE(untried_at(null_local_));
}
}  // namespace
