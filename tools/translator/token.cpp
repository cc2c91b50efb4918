/*
 * Looks up token kinds and spellings by linear search in two tables, expanded from the same macro
 * lists that declare the enumerators, so a new entry gets its kind and its spelling together.
 * Kinds outside the lists have no spelling, and EndOfFile doubles as the answer "not a reserved
 * word". The two expression tests serve semicolon insertion; the one for beginnings falls back on
 * the prefix-operator test, which in turn depends on the unary operator table.
 */
#include "tools/translator/token.h"


namespace {

struct NamedToken {
  TokenKind kind;
  std::string_view spelling;
};

constexpr NamedToken reserved_words[] = {
#define NOLT_TABLE_ENTRY(name, spelling) {TokenKind::name, spelling},
    NOLT_RESERVED_WORDS(NOLT_TABLE_ENTRY)
#undef NOLT_TABLE_ENTRY
};

constexpr NamedToken symbols[] = {
#define NOLT_TABLE_ENTRY(name, spelling) {TokenKind::name, spelling},
    NOLT_SYMBOL_TOKENS(NOLT_TABLE_ENTRY)
#undef NOLT_TABLE_ENTRY
};

bool is_unary_spelling(char c) {
  // Counts on Refresh being the last UnaryOp and on the values running from 0 without gaps; an
  // operator added after it would not be seen here.
  for (int i = 0; i <= static_cast<int>(UnaryOp::Refresh); ++i) {
    std::string_view s = unary_info(static_cast<UnaryOp>(i)).spelling;
    if (s.size() == 1 && s[0] == c) return true;
  }
  return false;
}

}  // namespace

std::string_view token_spelling(TokenKind kind) {
  for (const NamedToken& t : reserved_words)
    if (t.kind == kind) return t.spelling;
  for (const NamedToken& t : symbols)
    if (t.kind == kind) return t.spelling;
  return "";
}

TokenKind reserved_word(std::string_view word) {
  for (const NamedToken& t : reserved_words)
    if (t.spelling == word) return t.kind;
  return TokenKind::EndOfFile;
}

std::string describe_token(const Token& token) {
  switch (token.kind) {
    case TokenKind::EndOfFile: return "end of file";
    case TokenKind::Identifier: return "identifier \"" + token.text + "\"";
    case TokenKind::IntLiteral:
    // Shows the number as the source wrote it, not its converted value.
    case TokenKind::RealLiteral: return "number " + token.text;
    case TokenKind::StringLiteral: return "string literal";
    case TokenKind::CsetLiteral: return "cset literal";
    case TokenKind::Keyword: return "keyword &" + token.text;
    case TokenKind::AugAssign:
      return "\"" + std::string(binary_info(token.aug_op).spelling) + ":=\"";
    case TokenKind::Semicolon:
      // A semicolon the programmer typed leaves the switch and is shown by its spelling, in
      // quotes.
      if (token.inserted) return "end of line";
      break;
    default: break;
  }
  return "\"" + std::string(token_spelling(token.kind)) + "\"";
}

bool token_ends_expression(TokenKind kind) {
  switch (kind) {
    case TokenKind::Identifier: case TokenKind::IntLiteral: case TokenKind::RealLiteral:
    case TokenKind::StringLiteral: case TokenKind::CsetLiteral: case TokenKind::Keyword:
    case TokenKind::RParen: case TokenKind::RBracket: case TokenKind::RBrace:
    // These words can stand without an operand, so a line end after them closes the expression:
    // return with x on the next line gives two expressions, not return x.
    case TokenKind::Break: case TokenKind::Fail: case TokenKind::Next:
    case TokenKind::Return: case TokenKind::Suspend: case TokenKind::End:
      return true;
    default:
      return false;
  }
}

bool token_begins_expression(TokenKind kind) {
  switch (kind) {
    case TokenKind::Identifier: case TokenKind::IntLiteral: case TokenKind::RealLiteral:
    case TokenKind::StringLiteral: case TokenKind::CsetLiteral: case TokenKind::Keyword:
    case TokenKind::LParen: case TokenKind::LBracket: case TokenKind::LBrace:
    // Words that only continue a construct, such as then, else, do, of, to and by, are absent, so
    // a line starting with one still belongs to the line before.
    case TokenKind::Break: case TokenKind::Case: case TokenKind::Create:
    case TokenKind::Default: case TokenKind::Every: case TokenKind::Fail:
    case TokenKind::If: case TokenKind::Next: case TokenKind::Not:
    case TokenKind::Repeat: case TokenKind::Return: case TokenKind::Suspend:
    case TokenKind::Until: case TokenKind::While:
      return true;
    default:
      // A line starting with "||" therefore begins a new expression; to continue one over a line
      // end, the operator goes last on the upper line.
      return is_prefix_operator_run(kind);
  }
}

bool is_prefix_operator_run(TokenKind kind) {
  std::string_view s = token_spelling(kind);
  // An empty spelling would pass the loop below without a single test, so kinds without one are
  // turned away first.
  if (s.empty() || reserved_word(s) != TokenKind::EndOfFile) return false;
  for (char c : s)
    if (!is_unary_spelling(c)) return false;
  return true;
}
