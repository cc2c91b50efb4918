// Syntax errors: their messages, recovery to further errors, and the bounds on
// nesting that keep hostile input from exhausting the stack.
#include <gtest/gtest.h>

#include "tests/translator/parse_helpers.h"

namespace {

// The errors only: these programs also draw warnings about undeclared names.
std::string errors_of(const std::string& source) {
  std::string text;
  // The result is held in a named variable so that its diagnostics live as long as the loop that
  // reads them.
  FrontendResult result = parse_text(source);
  for (const Diagnostic& d : result.diagnostics.entries())
    if (d.severity == Severity::Error) text += format_diagnostic(d) + "\n";
  return text;
}

std::string in_main(const std::string& body) { return "procedure main()\n" + body + "\nend\n"; }

TEST(SyntaxErrors, Messages) {
  struct Case {
    std::string source;
    const char* diagnostics;
  } cases[] = {
      {in_main("if x y"), "File t.nlt; Line 2 # syntax error: expected \"then\", found identifier \"y\"\n"},
      {in_main("x := "), "File t.nlt; Line 3 # syntax error: expected an expression, found \"end\"\n"},
      {in_main("f(a b)"), "File t.nlt; Line 2 # syntax error: expected \",\" or \")\", found identifier \"b\"\n"},
      {in_main("x y"), "File t.nlt; Line 2 # syntax error: expected \";\", found identifier \"y\"\n"},
      {in_main("x := (1 + 2"),
       "File t.nlt; Line 3 # syntax error: expected \",\" or \")\", found \"end\"\n"},
      {in_main("case x of { 1 2 }"),
       "File t.nlt; Line 2 # syntax error: expected \":\", found number 2\n"},
      {in_main("case x of 1"), "File t.nlt; Line 2 # syntax error: expected \"{\", found number 1\n"},
      {in_main("case x of { default : 1; default : 2 }"),
       "File t.nlt; Line 2 # more than one default clause in case\n"},
      {in_main("x[]"), "File t.nlt; Line 2 # syntax error: expected a subscript, found \"]\"\n"},
      {in_main("x.1"), "File t.nlt; Line 2 # syntax error: expected \";\", found number .1\n"},
      {in_main("x.if"), "File t.nlt; Line 2 # syntax error: expected a field name, found \"if\"\n"},
      {in_main("then"), "File t.nlt; Line 2 # syntax error: expected an expression, found \"then\"\n"},
      {in_main("x := 1 by 2"), "File t.nlt; Line 2 # syntax error: expected \";\", found \"by\"\n"},
      {"procedure main(\nend\n", "File t.nlt; Line 2 # syntax error: expected a parameter name, found \"end\"\n"},
      {"procedure main(a[], b)\nend\n",
       "File t.nlt; Line 1 # syntax error: a parameter NAME[] must be the last one\n"},
      {"procedure (a)\nend\nprocedure main() end\n",
       "File t.nlt; Line 1 # syntax error: expected a procedure name, found \"(\"\n"},
      {"procedure main()\n x := 1\n", "File t.nlt; Line 3 # syntax error: missing \"end\" of procedure main\n"},
      {"procedure main()\n x\nprocedure other()\nend\n",
       "File t.nlt; Line 3 # syntax error: missing \"end\" of procedure main\n"},
      {"procedure main()\n x\n local y\nend\n",
       "File t.nlt; Line 3 # syntax error: \"local\" declarations must come first in a procedure body\n"},
      {"procedure main()\n x\n initial y\nend\n",
       "File t.nlt; Line 3 # syntax error: \"initial\" must come before the expressions, once\n"},
      {"procedure main()\n local x y\nend\n",
       "File t.nlt; Line 2 # syntax error: expected \";\" or end of line, found identifier \"y\"\n"},
      {"global 1\nprocedure main() end\n", "File t.nlt; Line 1 # syntax error: expected a global name, found number 1\n"},
      {"link 3\nprocedure main() end\n", "File t.nlt; Line 1 # syntax error: expected a file name, found number 3\n"},
      {"record r(a, 1)\nprocedure main() end\n",
       "File t.nlt; Line 1 # syntax error: expected a field name, found number 1\n"},
      {"x := 1\nprocedure main() end\n",
       "File t.nlt; Line 1 # syntax error: expected a declaration, found identifier \"x\"\n"},
      {"end\nprocedure main() end\n", "File t.nlt; Line 1 # syntax error: expected a declaration, found \"end\"\n"},
  };
  // Compares the complete error text, so an extra follow-up error fails a row just as a wrong
  // message does.
  for (const Case& c : cases) EXPECT_EQ(errors_of(c.source), c.diagnostics) << c.source;
}

// Each mistake must give exactly one message, and parsing must pick up again soon enough to find
// the next. Recovery happens at several levels: within brackets, at the next list item, at the
// next statement, and at the next declaration when a header is broken.
TEST(SyntaxErrors, RecoveryReportsLaterErrors) {
  // The numbers in the remarks are source lines. Adding or removing a line here shifts the
  // expected messages below.
  std::string source =
      "procedure main()\n"
      "  x := (1 +) * 2\n"        // 2: inside brackets
      "  f(a, b c, d)\n"          // 3: next list item
      "  y := 3\n"
      "  if x then\n"             // 5-6: statement
      "  z := [1, 2; w := 4\n"    // 6
      "  q := 5 5\n"              // 7
      "end\n"
      "procedure other(\n"        // 9: header
      "  bad\n"
      "end\n"
      "record r(a b)\n"           // 12
      "procedure last()\n"
      "  {1; 2 3}\n"              // 14
      "  return 1 +\n"            // 15-16
      "end\n";
  EXPECT_EQ(errors_of(source),
            "File t.nlt; Line 2 # syntax error: expected an expression, found \")\"\n"
            "File t.nlt; Line 3 # syntax error: expected \",\" or \")\", found identifier \"c\"\n"
            "File t.nlt; Line 6 # syntax error: expected \",\" or \"]\", found \";\"\n"
            "File t.nlt; Line 7 # syntax error: expected \";\", found number 5\n"
            "File t.nlt; Line 11 # syntax error: expected \",\" or \")\", found \"end\"\n"
            "File t.nlt; Line 12 # syntax error: expected \",\" or \")\", found identifier \"b\"\n"
            "File t.nlt; Line 14 # syntax error: expected \";\" or \"}\", found number 3\n"
            "File t.nlt; Line 16 # syntax error: expected an expression, found \"end\"\n");
}

TEST(SyntaxErrors, LexicalAndSyntaxErrorsInOneFile) {
  EXPECT_EQ(errors_of("procedure main()\n  x := \"abc\n  y := 12q\n  z := $\nend\n"),
            "File t.nlt; Line 2 # unclosed string literal\n"
            "File t.nlt; Line 3 # malformed number \"12q\"\n"
            "File t.nlt; Line 4 # invalid character \"$\"\n"
            "File t.nlt; Line 5 # syntax error: expected an expression, found \"end\"\n");
}

// A body of 500 faulty lines would give 500 errors. Reporting must stop at the limit, and the
// closing message must be the last entry, with nothing added after it. If ERROR_LIMIT is raised,
// the loop count has to stay above it.
TEST(SyntaxErrors, ErrorCountIsBounded) {
  std::string body;
  for (int i = 0; i < 500; ++i) body += "x y\n";
  Diagnostics d = parse_text(in_main(body)).diagnostics;
  EXPECT_EQ(d.error_count(), Diagnostics::ERROR_LIMIT);
  EXPECT_EQ(d.entries().back().message, "too many errors; giving up");
}

// The source is an owned string, not a pointer as in the other tables, because the rows are built
// at run time.
struct DeepCase {
  const char* name;
  std::string source;
};

// Joins n copies of piece; n of 0 gives an empty string.
std::string repeat(const std::string& piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// Each of these nests far past the bounds; each gets one clear error, no crash.
TEST(SyntaxErrors, DeepNestingIsAnErrorNotACrash) {
  // Deep enough that one level of recursion per nested item could use up the stack. Not all rows
  // nest through brackets: "sum" and "fields" are flat in the source, but they group to the left
  // and so make a tree as deep as they are long, which matters to code that walks the tree
  // recursively.
  const int n = 100000;
  DeepCase cases[] = {
      {"parentheses", repeat("(", n) + "x" + repeat(")", n)},
      {"lists", repeat("[", n) + repeat("]", n)},
      {"compounds", repeat("{", n) + repeat("}", n)},
      {"calls", "f" + repeat("(f", n) + repeat(")", n)},
      {"subscripts", "x" + repeat("[x", n) + repeat("]", n)},
      {"if", repeat("if x then ", n) + "y"},
      {"else if", "if x then y" + repeat(" else if x then y", n)},
      {"not", repeat("not ", n) + "x"},
      {"prefix", repeat("-", n) + "x"},
      {"create", repeat("create ", n) + "x"},
      {"sum", "x" + repeat(" + x", n)},
      {"power", "x" + repeat(" ^ x", n)},
      {"assignment", "x" + repeat(" := x", n)},
      {"unclosed", repeat("(", n)},
      {"fields", "x" + repeat(".f", n)},
  };
  for (const DeepCase& c : cases) {
    Diagnostics d = parse_text(in_main(c.source)).diagnostics;
    // ASSERT, since the first entry is read below and must exist.
    ASSERT_TRUE(d.has_errors()) << c.name;
    // Leaving a great many nested levels must not report an error for each of them; one follow-up
    // is tolerated.
    EXPECT_LE(d.error_count(), 2u) << c.name << "\n" << d.to_text();
    const std::string& message = d.entries()[0].message;
    // rfind with position 0 matches only at the start, so this is a test for a prefix. Either
    // message will do, as long as it is the first entry.
    EXPECT_TRUE(message.rfind("expression nested too deeply", 0) == 0 ||
                message.rfind("expression too complex", 0) == 0)
        << c.name << ": " << message;
  }
}

// The counterpart to the test above: the bounds must not be so tight that they refuse long but
// ordinary code. The sum has 901 terms and so a far deeper tree than the 150 parentheses, which
// means that operator chains need more room than brackets do here. The undeclared a and b give
// warnings at most, so the check asks about errors alone.
TEST(SyntaxErrors, NestingWithinTheBoundsIsFine) {
  std::string source = in_main("x := " + repeat("(", 150) + "1" + repeat(")", 150) + "\n" +
                               "y := 1" + repeat(" + 1", 900) + "\n" +
                               "if a then b" + repeat(" else if a then b", 150));
  EXPECT_FALSE(parse_text(source).diagnostics.has_errors());
}

}  // namespace
