// Declarations and procedure bodies, printed as whole programs.
#include <gtest/gtest.h>

#include "tests/translator/parse_helpers.h"

namespace {

// The reader supplies both linked files as empty text, so they add nothing to the tree; a link
// name gets ".nlt" appended to form the path. Repeated global and local declarations are merged
// into one list in source order, which is why k2 joins i and j although a static stands between
// them.
TEST(ParserDeclarations, AllKinds) {
  FrontendResult r = parse_text(
      "link lib, \"sub/other\"\n"
      "global g, h\n"
      "global k; record point(x, y)\n"
      "record empty()\n"
      "procedure main(a, b, rest[])\n"
      "  local i, j\n"
      "  static s; local k2\n"
      "  initial s := 0\n"
      "  i := a\n"
      "  j := b; k2 := rest\n"
      "end\n"
      "procedure p(); end\n"
      "procedure q() local x; x end\n",
      reader_of({{"lib.nlt", ""}, {"sub/other.nlt", ""}}));
  EXPECT_EQ(r.diagnostics.to_text(), "");
  EXPECT_EQ(print_program(r.program),
            "(link lib)\n"
            "(link sub/other)\n"
            "(global g h k)\n"
            "(record point x y)\n"
            "(record empty)\n"
            "(procedure main (params a b rest[])\n"
            "  (local i j k2)\n"
            "  (static s)\n"
            "  (initial (:= s 0))\n"
            "  (:= i a)\n"
            "  (:= j b)\n"
            "  (:= k2 rest))\n"
            "(procedure p (params))\n"
            "(procedure q (params)\n"
            "  (local x)\n"
            "  x)\n");
  ASSERT_EQ(r.program.procedures.size(), 3u);
  // The "[]" on the last parameter sets this flag; the parameter still counts, giving three.
  EXPECT_TRUE(r.program.procedures[0].variadic);
  EXPECT_EQ(r.program.procedures[0].params.size(), 3u);
  EXPECT_EQ(r.program.procedures[0].end_pos.line, 11u);
}

// Lines and columns count from 1: "procedure " is ten characters, so the name main is at column
// 11. A node carries the position of its operator or bracket, not of its first operand.
TEST(ParserDeclarations, SourcePositions) {
  FrontendResult r = parse_text("procedure main()\n  x :=\n    f(1,\n  2)\nend\n");
  ASSERT_EQ(r.program.procedures.size(), 1u);
  const ProcedureDecl& main = r.program.procedures[0];
  EXPECT_EQ(main.name.pos.line, 1u);
  EXPECT_EQ(main.name.pos.column, 11u);
  ASSERT_EQ(main.body.size(), 1u);
  const Node& assign = *main.body[0];
  EXPECT_EQ(assign.pos.line, 2u);    // the operator
  EXPECT_EQ(assign.pos.column, 5u);
  const Node& call = *assign.kids[1];
  EXPECT_EQ(call.kind, NodeKind::Call);
  EXPECT_EQ(call.pos.line, 3u);      // the opening parenthesis
  EXPECT_EQ(call.kids[2]->pos.line, 4u);
}

}  // namespace
