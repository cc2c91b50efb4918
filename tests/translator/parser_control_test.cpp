// Trees of the control structures, which extend as far to the right as they can.
#include <gtest/gtest.h>

#include "tests/translator/parse_helpers.h"

namespace {

// One row: source text and the exact text expected for its tree, with several statements joined by
// "; ".
struct TreeCase {
  const char* source;
  const char* tree;
};

// The tree keeps just the parts that the source had: a loop without "do" has one child rather than
// an empty second one, and "break", "return" or "suspend" without an operand prints alone. Case
// clauses stay in source order, so a default may come first, and stray semicolons between clauses
// leave nothing behind.
TEST(ParserControl, EachStructure) {
  TreeCase cases[] = {
      {"if a then b else c", "(if a b c)"},
      {"if a then b", "(if a b)"},
      {"while a do b", "(while a b)"},
      {"while a", "(while a)"},
      {"until a do b", "(until a b)"},
      {"until a", "(until a)"},
      {"every a do b", "(every a b)"},
      {"every a", "(every a)"},
      {"repeat a", "(repeat a)"},
      {"case x of { 1 : a; 2 : b; default : c }", "(case x (clause 1 a) (clause 2 b) (default c))"},
      {"case x of { default : c; 1 | 2 : a }", "(case x (default c) (clause (| 1 2) a))"},
      {"case x of {}", "(case x)"},
      {"case x of { ; 1 : a ; ; }", "(case x (clause 1 a))"},
      {"break", "(break)"},
      {"break x", "(break x)"},
      {"next", "(next)"},
      {"return", "(return)"},
      {"return x", "(return x)"},
      {"suspend", "(suspend)"},
      {"suspend x", "(suspend x)"},
      {"fail", "(fail)"},
      {"create x", "(create x)"},
  };
  for (const TreeCase& c : cases) {
    ParsedText parsed = parse_statements(c.source);
    EXPECT_EQ(parsed.tree, c.tree) << c.source;
    // Checked as well as the tree, because a parser that recovers from an error could still build
    // the expected one.
    EXPECT_EQ(parsed.diagnostics, "") << c.source;
  }
}

// The last part of a structure takes in the operators that follow it: "if a then b else c + 1"
// adds 1 to c, not to the result of the if. Parentheses stop this, as in "(if a then b) + 1".
// "next" and "fail" take no operand, so in "next | x" the bar has next on its left, while "return
// a | b" returns the whole alternation.
TEST(ParserControl, ExtentToTheRight) {
  TreeCase cases[] = {
      {"if a then b else c + 1", "(if a b (+ c 1))"},
      {"if a then b + 1 else c", "(if a (+ b 1) c)"},
      {"x := if a then b else c", "(:= x (if a b c))"},
      {"1 + if a then b else c * 2", "(+ 1 (if a b (* c 2)))"},
      {"if a then if b then c else d", "(if a (if b c d))"},
      {"if a then b else if c then d else e", "(if a b (if c d e))"},
      {"while a do b + 1", "(while a (+ b 1))"},
      {"while a := f() do b & c", "(while (:= a (call f)) (& b c))"},
      {"every i := 1 to 3 do write(i)", "(every (:= i (to 1 3)) (call write i))"},
      {"every write(!x)", "(every (call write (! x)))"},
      {"repeat a & b", "(repeat (& a b))"},
      {"return a | b", "(return (| a b))"},
      {"suspend a | b", "(suspend (| a b))"},
      {"break next", "(break (next))"},
      {"break break 1", "(break (break 1))"},
      {"create a | b", "(create (| a b))"},
      {"x := create y", "(:= x (create y))"},
      {"not if a then b", "(not (if a b))"},
      {"-if a then b", "(- (if a b))"},
      {"f(if a then b else c, d)", "(call f (if a b c) d)"},
      {"(if a then b) + 1", "(+ (if a b) 1)"},
      {"next | x", "(| (next) x)"},
      {"fail & x", "(& (fail) x)"},
      {"case x of { 1 : if a then b else c; 2 : d }", "(case x (clause 1 (if a b c)) (clause 2 d))"},
      {"case x := y of { z : 1 }", "(case (:= x y) (clause z 1))"},
      {"while while a do b do c", "(while (while a b) c)"},
  };
  // A mismatch does not stop the loop, so the source is added to each message to tell the rows
  // apart.
  for (const TreeCase& c : cases) {
    ParsedText parsed = parse_statements(c.source);
    EXPECT_EQ(parsed.tree, c.tree) << c.source;
    EXPECT_EQ(parsed.diagnostics, "") << c.source;
  }
}

// A line break separates statements when the token before it can end an expression and the token
// after it can begin one. "then" and "else" cannot begin one, so an if may spread over lines.
// "return" can stand alone, so an "x" on the next line is a new statement, and "break" followed by
// "-1" splits because "-" is also a prefix operator.
TEST(ParserControl, AcrossLines) {
  TreeCase cases[] = {
      {"if a\nthen b\nelse c", "(if a b c)"},
      {"if a then\n  b\nelse\n  c", "(if a b c)"},
      {"while a do\n  b\nc", "(while a b); c"},
      {"every i := 1 to 10 do {\n  f(i)\n  g(i)\n}", "(every (:= i (to 1 10)) (compound (call f i) (call g i)))"},
      {"case x of {\n  1 : a\n  2 : b\n  default : c\n}", "(case x (clause 1 a) (clause 2 b) (default c))"},
      {"case x of {\n  1 :\n    a\n}", "(case x (clause 1 a))"},
      {"return\nx", "(return); x"},
      {"return x\ny", "(return x); y"},
      {"break\n-1", "(break); (- 1)"},
      {"repeat {\n  a\n  if b then break\n}", "(repeat (compound a (if b (break))))"},
  };
  for (const TreeCase& c : cases) {
    ParsedText parsed = parse_statements(c.source);
    EXPECT_EQ(parsed.tree, c.tree) << c.source;
    EXPECT_EQ(parsed.diagnostics, "") << c.source;
  }
}

}  // namespace
