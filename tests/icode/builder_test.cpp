// The builder used directly, as a translator's back end would.
#include "icode_test_support.h"
#include "interp/opcodes.h"
#include "tools/icode/program_builder.h"

namespace {

// Makes programs by direct builder calls and checks the bytes, the diagnostics and the sharing of
// strings. An instruction is its op followed by its operands in order. A label may be used before
// it is bound, because finish settles the references and reports a label left open.
TEST(Builder, ProcedureWithLabelsStringsAndLines) {
  icode::ProgramBuilder b;
  icode::ProcSpec main;
  main.symbol = "main";
  main.params = {{"args", std::nullopt}};
  main.locals = {{"total", std::nullopt}};
  b.add_proc(main);
  b.source_file("prog.nlt", 0);
  b.source_line(icode::Expr(1), 0);
  icode::LabelId done = b.image().new_label("done");
  b.op(OP_FRAME);
  b.rel_operand(icode::Expr::at(done), 0);
  b.op(OP_GLOBAL_VAR);
  b.operand(b.global_operand("write"), 0);
  icode::DescExpr hello = b.string_desc("hello");
  b.op(OP_PUSH_STR);
  b.operand(hello.tag, 0);
  b.operand(hello.val, 0);
  b.op(OP_CALL);
  b.operand(icode::Expr(1), 0);
  b.op(OP_UNFRAME);
  // Binds the label at the current end of the code, so this has to stand between unframe and
  // proc_fail.
  b.image().bind(done, icode::Area::code);
  b.op(OP_PROC_FAIL);
  std::vector<uint8_t> bytes = b.finish();
  ASSERT_TRUE(b.diagnostics().empty()) << b.diagnostics().format("builder");

  const std::string text = R"(
proc main(args)
  local total
  .file "prog.nlt"
  .line 1
  frame done
  global_var write
  push_str "hello"
  call 1
  unframe
done:
  proc_fail
end
)";
  EXPECT_EQ(as_string(bytes), assemble_ok(text));
}

TEST(Builder, UndefinedLabelIsReported) {
  icode::ProgramBuilder b;
  icode::LabelId nowhere = b.label("nowhere");
  b.op(OP_JUMP);
  // The second argument is the source line, which comes back in the diagnostic below.
  b.rel_operand(icode::Expr::at(nowhere), 12);
  EXPECT_TRUE(b.finish().empty());
  ASSERT_EQ(b.diagnostics().list().size(), 1u);
  EXPECT_EQ(b.diagnostics().list()[0].line, 12);
  EXPECT_EQ(b.diagnostics().list()[0].message, "undefined label 'nowhere'");
}

TEST(Builder, InterningSharesEqualTexts) {
  icode::ProgramBuilder b;
  icode::LabelId named = b.intern("main", true);
  EXPECT_EQ(b.intern("main", false), named);  // a plain text may share a name's bytes
  // "mai" is the start of "main" but still gets a label of its own.
  EXPECT_NE(b.intern("mai", false), named);
  EXPECT_EQ(b.intern("mai", false), b.intern("mai", false));
}

}  // namespace
