// Trees of expressions: precedence, associativity, prefix and postfix forms,
// brackets and literals.
#include <gtest/gtest.h>

#include "tests/translator/parse_helpers.h"

namespace {

// One row: source text and the expected tree text, where an empty operand prints as "_".
struct TreeCase {
  const char* source;
  const char* tree;
};

// Shared by the tests below. It demands empty diagnostics too, so a tree built after error
// recovery does not pass.
void expect_trees(const std::vector<TreeCase>& cases) {
  for (const TreeCase& c : cases) {
    ParsedText parsed = parse_statements(c.source);
    EXPECT_EQ(parsed.tree, c.tree) << c.source;
    EXPECT_EQ(parsed.diagnostics, "") << c.source;
  }
}

// Most rows set two neighbouring levels against each other, so that a level moved in the parser
// changes a tree. From loosest to tightest they show "&", "?", assignment, "to", "|", comparisons,
// concatenation, sums, products, "^", then "\" and "@", then prefix operators, then postfix forms.
// Note that a prefix minus binds tighter than a power: "-a ^ 2" squares the negated a.
TEST(ParserExpressions, PrecedenceBetweenLevels) {
  expect_trees({
      {"a + b * c", "(+ a (* b c))"},
      {"a * b + c", "(+ (* a b) c)"},
      {"a ^ b * c", "(* (^ a b) c)"},
      {"a \\ 2 ^ b", "(^ (\\ a 2) b)"},
      {"x @ c ^ 2", "(^ (@ x c) 2)"},
      {"-a ^ 2", "(^ (- a) 2)"},
      {"a || b + c", "(|| a (+ b c))"},
      {"a < b || c", "(< a (|| b c))"},
      {"a | b < c", "(| a (< b c))"},
      {"a to b | c", "(to a (| b c))"},
      {"a := b to c", "(:= a (to b c))"},
      {"a ? b := c", "(? a (:= b c))"},
      {"a & b ? c", "(& a (? b c))"},
      {"a := b & c", "(& (:= a b) c)"},
      {"a := b | c", "(:= a (| b c))"},
      {"a ++ b ** c -- d", "(-- (++ a (** b c)) d)"},
      {"a ||| b === c", "(=== (||| a b) c)"},
      {"a % b / c * d", "(* (/ (% a b) c) d)"},
      {"x ?:= y & z", "(& (?:= x y) z)"},
      {"not x = y", "(= (not x) y)"},
      {"*s[1] + 1", "(+ (* ([] s 1)) 1)"},
      {"!x.y", "(! (field x y))"},
  });
}

// Power and the assignments group to the right; the other operators here group to the left, "to"
// included. "by" belongs to the nearest "to" and adds a third child, so "i to j by k to l" uses
// the stepped range as the start of a second one.
TEST(ParserExpressions, Associativity) {
  expect_trees({
      {"a - b - c", "(- (- a b) c)"},
      {"a / b * c", "(* (/ a b) c)"},
      {"a || b ||| c", "(||| (|| a b) c)"},
      {"a < b <= c", "(<= (< a b) c)"},
      {"a | b | c", "(| (| a b) c)"},
      {"a & b & c", "(& (& a b) c)"},
      {"a ? b ? c", "(? (? a b) c)"},
      {"a \\ b \\ c", "(\\ (\\ a b) c)"},
      {"a @ b @ c", "(@ (@ a b) c)"},
      {"a ^ b ^ c", "(^ a (^ b c))"},
      {"x := y := z", "(:= x (:= y z))"},
      {"x +:= y := z", "(+:= x (:= y z))"},
      {"a <- b <-> c :=: d", "(<- a (<-> b (:=: c d)))"},
      {"1 to 2 to 3", "(to (to 1 2) 3)"},
      {"i to j by k", "(to i j k)"},
      {"i to j by k to l", "(to (to i j k) l)"},
  });
}

// Two things are tried per operator: comparisons chain to the left, and an operator followed by
// ":=" is read as one assignment token. A new operator of either kind needs an entry in these
// lists.
TEST(ParserExpressions, EveryComparisonAndAugmentedAssignment) {
  const char* comparisons[] = {"<", "<=", "=", ">=", ">", "~=", "<<", "<<=", "==", ">>=", ">>", "~==", "===", "~==="};
  for (const char* op : comparisons) {
    std::string source = std::string("a ") + op + " b " + op + " c";
    std::string tree = std::string("(") + op + " (" + op + " a b) c)";
    // The row holds bare pointers into source and tree, which stay alive until the end of the loop
    // body.
    expect_trees({{source.c_str(), tree.c_str()}});
  }
  const char* augmentable[] = {"^", "*", "/", "%", "**", "+", "-", "++", "--", "||", "|||", "<", "<=", "=",
                               ">=", ">", "~=", "<<", "<<=", "==", ">>=", ">>", "~==", "===", "~===", "?"};
  for (const char* op : augmentable) {
    std::string source = std::string("a ") + op + ":= b";
    std::string tree = std::string("(") + op + ":= a b)";
    expect_trees({{source.c_str(), tree.c_str()}});
  }
}

// In prefix position, a token made of several operator characters is taken apart: "--x" is two
// minuses and "~===x" is one "~" and three "=". Between operands the same token stays whole, so
// "a--b" is a single "--" while "a - -b" is a minus and a negation.
TEST(ParserExpressions, PrefixOperators) {
  expect_trees({
      {"not x", "(not x)"},   {"|x", "(| x)"},   {"!x", "(! x)"},   {"*x", "(* x)"},
      {"+x", "(+ x)"},        {"-x", "(- x)"},   {".x", "(. x)"},   {"/x", "(/ x)"},
      {"\\x", "(\\ x)"},      {"=x", "(= x)"},   {"?x", "(? x)"},   {"~x", "(~ x)"},
      {"@c", "(@ c)"},        {"^c", "(^ c)"},   {"- -x", "(- (- x))"},
      {"--x", "(- (- x))"},   {"|||x", "(| (| (| x)))"},         {"~===x", "(~ (= (= (= x))))"},
      {"**x", "(* (* x))"},   {"not not x", "(not (not x))"},   {"-x.f(1)", "(- (call (field x f) 1))"},
      {"a - -b", "(- a (- b))"}, {"a--b", "(-- a b)"},          {"a & -b", "(& a (- b))"},
  });
}

// Commas decide the number of arguments: "f()" has none, but "f(,)" has two empty ones. A
// subscript list is folded into nested subscripts, so "e[i, j]" gives the same shape as e[i][j],
// and a section may be one of its steps. Parentheses around a single expression leave no node,
// hence "(f)(x)" prints as a plain call.
TEST(ParserExpressions, PostfixForms) {
  expect_trees({
      {"f()", "(call f)"},
      {"f(a, b)", "(call f a b)"},
      {"f(a, , b)", "(call f a _ b)"},
      {"f(a, )", "(call f a _)"},
      {"f(,)", "(call f _ _)"},
      {"f{a, b}", "(call{} f a b)"},
      {"f{}", "(call{} f)"},
      {"f(x)(y)", "(call (call f x) y)"},
      {"e[i]", "([] e i)"},
      {"e[i, j]", "([] ([] e i) j)"},
      {"e[i:j]", "([:] e i j)"},
      {"e[i+:j]", "([+:] e i j)"},
      {"e[i-:j]", "([-:] e i j)"},
      {"e[i:j, k]", "([] ([:] e i j) k)"},
      {"e[i + 1 : j - 1]", "([:] e (+ i 1) (- j 1))"},
      {"r.f.g", "(field (field r f) g)"},
      {"x[1](2).y{3}", "(call{} (field (call ([] x 1) 2) y) 3)"},
      {"(f)(x)", "(call f x)"},
      {"\"abc\"[2]", "([] \"abc\" 2)"},
  });
}

// Empty brackets differ: "()" is an empty expression, "[]" a list of no elements, and "{}" a
// compound holding one empty expression. A final semicolon inside braces adds such an empty
// expression as the last one. Literals print by value, so 16rFF shows as 255 and a tab as \x09.
TEST(ParserExpressions, BracketsAndLiterals) {
  expect_trees({
      {"(a)", "a"},
      {"(a, b, c)", "(mutual a b c)"},
      {"(a, )", "(mutual a _)"},
      {"()", "_"},
      {"{a; b}", "(compound a b)"},
      {"{a}", "(compound a)"},
      {"{}", "(compound _)"},
      {"{a; b;}", "(compound a b _)"},
      {"[1, , 3]", "(list 1 _ 3)"},
      {"[]", "(list)"},
      {"[,]", "(list _ _)"},
      {"[[1], [2, 3]]", "(list (list 1) (list 2 3))"},
      {"16rFF", "255"},
      {"1e3", "1000.0"},
      {"2147483648", "2147483648.0"},
      {".5", "0.5"},
      {"\"a\\tb\"", "\"a\\x09b\""},
      {"'xy'", "'xy'"},
      {"&pos", "&pos"},
      {"&null", "&null"},
  });
}

// "+" and "-" can begin an expression, so a line starting with one is a new statement; to go on,
// leave the operator at the end of the line before. "&" with a space after it cannot begin one and
// joins the lines. Empty statements at this level are dropped, unlike those inside braces.
TEST(ParserExpressions, SemicolonInsertionSplitsAndJoinsLines) {
  expect_trees({
      {"x := 1 +\n 2", "(:= x (+ 1 2))"},
      {"x := 1\n+ 2", "(:= x 1); (+ 2)"},
      {"x := 1\n- 2", "(:= x 1); (- 2)"},
      {"f(1,\n2)", "(call f 1 2)"},
      {"f\n(2)", "f; 2"},
      {"a\n[1]", "a; (list 1)"},
      {"{\n a\n b\n}", "(compound a b)"},
      {"x := y\n& z", "(& (:= x y) z)"},
      {"x := [1,\n2,\n3]", "(:= x (list 1 2 3))"},
      {"a; ; b;", "a; b"},
  });
}

}  // namespace
