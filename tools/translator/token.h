// Tokens of Nolt source, in one table per family:
//   NOLT_RESERVED_WORDS(X)  X(Name, spelling) for each reserved word
//   NOLT_SYMBOL_TOKENS(X)   X(Name, spelling) for each operator or bracket
// The other kinds (identifiers, literals, keywords, augmented assignments,
// end of file) are listed in TokenKind itself.
#pragma once

#include <string>
#include <string_view>

#include "runtime/number_syntax.h"
#include "tools/translator/operators.h"
#include "tools/translator/source_pos.h"

#define NOLT_RESERVED_WORDS(X)                                              \
  X(Break, "break") X(By, "by") X(Case, "case") X(Create, "create")          \
  X(Default, "default") X(Do, "do") X(Else, "else") X(End, "end")            \
  X(Every, "every") X(Fail, "fail") X(Global, "global") X(If, "if")          \
  X(Initial, "initial") X(Link, "link") X(Local, "local") X(Next, "next")    \
  X(Not, "not") X(Of, "of") X(Procedure, "procedure") X(Record, "record")    \
  X(Repeat, "repeat") X(Return, "return") X(Static, "static")                \
  X(Suspend, "suspend") X(Then, "then") X(To, "to") X(Until, "until")        \
  X(While, "while")

#define NOLT_SYMBOL_TOKENS(X)                                                \
  X(LParen, "(") X(RParen, ")") X(LBracket, "[") X(RBracket, "]")           \
  X(LBrace, "{") X(RBrace, "}") X(Comma, ",") X(Semicolon, ";")             \
  X(Colon, ":") X(PlusColon, "+:") X(MinusColon, "-:") X(Dot, ".")          \
  X(Amp, "&") X(Bar, "|") X(BarBar, "||") X(BarBarBar, "|||") X(Bang, "!")  \
  X(Star, "*") X(StarStar, "**") X(Plus, "+") X(PlusPlus, "++")             \
  X(Minus, "-") X(MinusMinus, "--") X(Slash, "/") X(Backslash, "\\")        \
  X(Percent, "%") X(Caret, "^") X(At, "@") X(Question, "?") X(Tilde, "~")   \
  X(Less, "<") X(LessEqual, "<=") X(Equal, "=") X(GreaterEqual, ">=")       \
  X(Greater, ">") X(NotEqual, "~=") X(LessLess, "<<") X(LessLessEqual, "<<=") \
  X(EqualEqual, "==") X(GreaterGreaterEqual, ">>=") X(GreaterGreater, ">>")  \
  X(NotEqualEqual, "~==") X(EqualEqualEqual, "===")                          \
  X(NotEqualEqualEqual, "~===") X(Assign, ":=") X(RevAssign, "<-")           \
  X(Exchange, ":=:") X(RevExchange, "<->")

enum class TokenKind : uint8_t {
  EndOfFile,
  Identifier,
  IntLiteral,
  RealLiteral,
  StringLiteral,
  CsetLiteral,
  Keyword,     // &name, with a name of the keyword table
  AugAssign,   // op:= ; the operator is in Token::aug_op
#define NOLT_ENUM_ENTRY(name, spelling) name,
  NOLT_RESERVED_WORDS(NOLT_ENUM_ENTRY)
  NOLT_SYMBOL_TOKENS(NOLT_ENUM_ENTRY)
#undef NOLT_ENUM_ENTRY
};

struct Token {
  TokenKind kind = TokenKind::EndOfFile;
  SourcePos pos;
  bool first_on_line = false;
  bool inserted = false;  // a semicolon put in at a line end
  // Identifier and keyword names; the characters of string and cset literals
  // (escapes decoded); the source text of numeric literals.
  std::string text;
  NumericValue number{true, 0, 0.0};   // numeric literals
  BinaryOp aug_op = BinaryOp::Assign;  // AugAssign
};

// The spelling of reserved words and symbols; "" for the other kinds.
std::string_view token_spelling(TokenKind kind);

// What a diagnostic calls the token: "identifier \"x\"", "\"then\"",
// "end of line" for an inserted semicolon, "end of file".
std::string describe_token(const Token& token);

// The reserved word spelled `word`, or EndOfFile when there is none.
TokenKind reserved_word(std::string_view word);

// Line-end semicolon insertion: a semicolon goes between the last token of a
// line and the first of the next when the first can end an expression and the
// second can begin one.
bool token_ends_expression(TokenKind kind);
bool token_begins_expression(TokenKind kind);

// A symbol token made only of prefix-operator characters ("--", "~===", "||")
// stands, in prefix position, for those prefix operators in turn.
bool is_prefix_operator_run(TokenKind kind);
