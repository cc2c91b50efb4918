/*
 * Checks the lexer's tokens, positions and messages on small source texts, largely in tables of
 * input and expected result. Where the token sequence matters, token_line lexes the text with
 * fresh diagnostics and renders it as one comparable line, including inserted semicolons and a
 * mark for errors. Tests of decoded text, positions or messages call lex themselves and keep the
 * diagnostics to look at.
 */
#include "tools/translator/lexer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::vector<Token> lex(std::string_view text, Diagnostics& diagnostics) {
  return lex_source(text, 0, "t.nlt", diagnostics);
}

// The tokens as one line: spellings for symbols and words, ID/INT/... with
// their text for the rest, ";*" for an inserted semicolon.
std::string token_line(std::string_view text) {
  Diagnostics diagnostics;
  std::string line;
  for (const Token& t : lex(text, diagnostics)) {
    // The end token is left out, so expected lines hold just the source's own tokens and the
    // inserted semicolons.
    if (t.kind == TokenKind::EndOfFile) break;
    if (!line.empty()) line += ' ';
    switch (t.kind) {
      case TokenKind::Identifier: line += "ID:" + t.text; break;
      // Integers are shown by value, so 16rFF appears as 255, while reals keep their spelling and
      // 2. stays distinct from 2.0.
      case TokenKind::IntLiteral: line += "INT:" + std::to_string(t.number.integer); break;
      case TokenKind::RealLiteral: line += "REAL:" + t.text; break;
      case TokenKind::StringLiteral: line += "STR:" + t.text; break;
      case TokenKind::CsetLiteral: line += "CSET:" + t.text; break;
      case TokenKind::Keyword: line += "&" + t.text; break;
      // An augmented assignment is one token that carries its operator, so a||:=b shows "||:="
      // without a space; two separate tokens would show one.
      case TokenKind::AugAssign: line += std::string(binary_info(t.aug_op).spelling) + ":="; break;
      case TokenKind::Semicolon: line += t.inserted ? ";*" : ";"; break;
      default: line += token_spelling(t.kind); break;
    }
  }
  // The mark comes after the tokens, so an expected line without it also asserts that lexing
  // reported no error.
  if (diagnostics.has_errors()) line += " ERROR";
  return line;
}

// The longest match stops at operators that exist: | and & have no augmented form, so a|:=b splits
// into | and :=, while a||:=b stays whole.
TEST(Lexer, OperatorsTakeTheLongestMatch) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"a||:=b", "ID:a ||:= ID:b"},
      {"a|||b||c|d", "ID:a ||| ID:b || ID:c | ID:d"},
      {"x:=:y:=z", "ID:x :=: ID:y := ID:z"},
      {"x<->y<-z", "ID:x <-> ID:y <- ID:z"},
      {"s[i+:j-:k]", "ID:s [ ID:i +: ID:j -: ID:k ]"},
      {"i+:=j-:=k", "ID:i +:= ID:j -:= ID:k"},
      {"a~===:=b", "ID:a ~===:= ID:b"},
      {"a=:=b?:=c", "ID:a =:= ID:b ?:= ID:c"},
      {"a|:=b&:=c", "ID:a | := ID:b & := ID:c"},
      {"a<<=b>>=c<=d>=e", "ID:a <<= ID:b >>= ID:c <= ID:d >= ID:e"},
      {"a~==b~=c==d===e", "ID:a ~== ID:b ~= ID:c == ID:d === ID:e"},
      {"a**b++c--d", "ID:a ** ID:b ++ ID:c -- ID:d"},
      {"^:=**:=%:=|||:=", "^:= **:= %:= |||:="},
      {"\\x@y!z", "\\ ID:x @ ID:y ! ID:z"},
  };
  for (const Case& c : cases) EXPECT_EQ(token_line(c.text), c.tokens) << c.text;
}

TEST(Lexer, WordsKeywordsAndComments) {
  EXPECT_EQ(token_line("if x then y else z"), "if ID:x then ID:y else ID:z");
  EXPECT_EQ(token_line("procedure _p1(Ab_2) end"), "procedure ID:_p1 ( ID:Ab_2 ) end");
  EXPECT_EQ(token_line("&pos &fail &null &errornumber"), "&pos &fail &null &errornumber");
  // "&" followed by a name that is no keyword is conjunction.
  EXPECT_EQ(token_line("x&y & pos &posx"), "ID:x & ID:y & ID:pos & ID:posx");
  // The comment ends with its line but the line end still counts, and the comment-only line adds
  // no second semicolon.
  EXPECT_EQ(token_line("a # comment ; b\n# whole line\nc"), "ID:a ;* ID:c");
}

TEST(Lexer, NumericLiterals) {
  EXPECT_EQ(token_line("0 42 16rFF 2r101 36rz"), "INT:0 INT:42 INT:255 INT:5 INT:35");
  // 2147483648 is one more than the largest 32-bit signed integer, so it becomes a real; the next
  // check has the last value that stays an integer.
  EXPECT_EQ(token_line("1.5 2. .5 1e10 3.0E-4 2147483648"),
            "REAL:1.5 REAL:2. REAL:.5 REAL:1e10 REAL:3.0E-4 REAL:2147483648");
  EXPECT_EQ(token_line("2147483647"), "INT:2147483647");
  // Each text must give exactly one error that quotes all of it, so the lexer has to take in the
  // trailing characters too. Among the causes are a digit outside its base (2r2), a base above 36
  // (40r1) and a value too large for a double (1e309).
  for (const char* bad : {"12abc", "2r2", "1e", "40r1", "1.5x", "3_000", "0e400", "1e309"}) {
    Diagnostics d;
    lex(bad, d);
    ASSERT_EQ(d.entries().size(), 1u) << bad;
    EXPECT_EQ(format_diagnostic(d.entries()[0]), "File t.nlt; Line 1 # malformed number \"" + std::string(bad) + "\"");
  }
}

TEST(Lexer, Escapes) {
  struct Case {
    const char* text;
    // A std::string rather than a C string, because some results contain a zero byte, which would
    // cut a C string short.
    std::string value;
  } cases[] = {
      {R"("\b\d\e\f\l\n\r\t\v")", "\b\x7f\x1b\f\n\n\r\t\v"},
      {R"("\'\"\\")", "'\"\\"},
      {R"("\101\0\1234\777")", std::string("A") + '\0' + "S4\xff"},
      {R"("\x41\x4G\xg\x")", "A\x04Gxgx"},
      {R"("\^A\^a\^@\^[")", std::string("\x01\x01\x00\x1b", 4)},
      {R"("\q\ \%")", "q %"},
      {R"('a\'b')", "a'b"},
  };
  for (const Case& c : cases) {
    Diagnostics d;
    std::vector<Token> tokens = lex(c.text, d);
    EXPECT_FALSE(d.has_errors()) << c.text;
    ASSERT_GE(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].text, c.value) << c.text;
  }
  EXPECT_EQ(token_line("'abc'"), "CSET:abc");
}

TEST(Lexer, LiteralContinuesAfterUnderscoreAtLineEnd) {
  Diagnostics d;
  // The blanks that begin a continued line are dropped, and a carriage return before the line feed
  // is accepted.
  std::vector<Token> tokens = lex("x := \"abc_\n     def_\r\n\tghi\" y\nz", d);
  EXPECT_FALSE(d.has_errors());
  ASSERT_GE(tokens.size(), 6u);
  EXPECT_EQ(tokens[2].text, "abcdefghi");
  EXPECT_EQ(tokens[2].pos.line, 1u);
  // The continued line is one line for semicolon insertion: none before y.
  EXPECT_EQ(tokens[3].kind, TokenKind::Identifier);
  EXPECT_EQ(tokens[3].pos.line, 3u);
  EXPECT_EQ(tokens[4].kind, TokenKind::Semicolon);
  EXPECT_EQ(tokens[5].pos.line, 4u);
  // An underscore elsewhere is an ordinary character.
  EXPECT_EQ(token_line("\"a_b _\""), "STR:a_b _");
}

// An unclosed literal is reported on the line where it begins. An invalid printable character is
// quoted and others are given by code; 195 is the first byte of a two-byte UTF-8 character.
TEST(Lexer, LexicalErrors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"x := \"abc\ny", "File t.nlt; Line 1 # unclosed string literal"},
      {"\n'abc", "File t.nlt; Line 2 # unclosed cset literal"},
      {"\"abc\\", "File t.nlt; Line 1 # unclosed string literal"},
      {"x $ y", "File t.nlt; Line 1 # invalid character \"$\""},
      {"\n\nx \x01", "File t.nlt; Line 3 # invalid character (code 1)"},
      {"\xc3\xa9", "File t.nlt; Line 1 # invalid character (code 195)"},
  };
  for (const Case& c : cases) {
    Diagnostics d;
    lex(c.text, d);
    ASSERT_FALSE(d.entries().empty()) << c.text;
    // Just the first message is compared, so further errors after it do not fail the row.
    EXPECT_EQ(format_diagnostic(d.entries()[0]), c.message) << c.text;
  }
}

// A semicolon appears when the last token of a line can end an expression and the first of the
// next can begin one. That is why -, * and || at a line start get one, as they can be read as
// prefix operators, while <<, := and & continue the expression. A closing bracket, then, else or
// end gets none before it, and return followed by a line end is complete.
TEST(Lexer, SemicolonInsertionAtLineEnds) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"x\ny", "ID:x ;* ID:y"},
      {"x +\ny", "ID:x + ID:y"},
      {"x\n-y", "ID:x ;* - ID:y"},
      {"x\n*y", "ID:x ;* * ID:y"},
      {"x\n--y", "ID:x ;* -- ID:y"},
      {"x\n|| y", "ID:x ;* || ID:y"},
      {"x\n<< y", "ID:x << ID:y"},
      {"x\n:= y", "ID:x := ID:y"},
      {"f(\nx\n)", "ID:f ( ID:x )"},
      {"f(x)\n(y)", "ID:f ( ID:x ) ;* ( ID:y )"},
      {"a[1]\n[2]", "ID:a [ INT:1 ] ;* [ INT:2 ]"},
      {"{x}\n{y}", "{ ID:x } ;* { ID:y }"},
      {"x\nthen y\nelse z", "ID:x then ID:y else ID:z"},
      {"return\nx", "return ;* ID:x"},
      {"break\nnext\nfail\nsuspend\nx", "break ;* next ;* fail ;* suspend ;* ID:x"},
      {"x\nnot y", "ID:x ;* not ID:y"},
      {"x\n&pos", "ID:x ;* &pos"},
      {"x\n& y", "ID:x & ID:y"},
      {"1\ndefault", "INT:1 ;* default"},
      {"\"s\"\n'c'\n1.5", "STR:s ;* CSET:c ;* REAL:1.5"},
      {"end\nprocedure", "end procedure"},
      {"x\nend", "ID:x end"},
      {"x\nif a then b", "ID:x ;* if ID:a then ID:b"},
      {"x\nwhile a\nuntil b\nevery c\nrepeat d\ncase e\ncreate f",
       "ID:x ;* while ID:a ;* until ID:b ;* every ID:c ;* repeat ID:d ;* case ID:e ;* create ID:f"},
      {"x;\ny", "ID:x ; ID:y"},
      {"x # note\n\n  y", "ID:x ;* ID:y"},
  };
  for (const Case& c : cases) EXPECT_EQ(token_line(c.text), c.tokens) << c.text;
}

TEST(Lexer, PositionsAndLineFlags) {
  Diagnostics d;
  std::vector<Token> tokens = lex("ab  cd\n  ef", d);
  // The inserted semicolon takes index 2, which puts ef at index 3. The exact count also keeps the
  // indexing below in range.
  ASSERT_EQ(tokens.size(), 5u);  // ab cd ; ef EOF
  EXPECT_EQ(tokens[0].pos.column, 1u);
  EXPECT_EQ(tokens[1].pos.column, 5u);
  EXPECT_TRUE(tokens[0].first_on_line);
  EXPECT_FALSE(tokens[1].first_on_line);
  EXPECT_EQ(tokens[3].pos.line, 2u);
  EXPECT_EQ(tokens[3].pos.column, 3u);
  // The flag marks the first token of a line, not column 1: ef is indented to column 3 and still
  // has it.
  EXPECT_TRUE(tokens[3].first_on_line);
  EXPECT_EQ(tokens[4].kind, TokenKind::EndOfFile);
}

}  // namespace
