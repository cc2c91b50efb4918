// Token cursor, error reporting, recovery and node building of the parser.
#include <algorithm>

#include "tools/translator/parser_internal.h"

const Token& Parser::advance() {
  const Token& token = tokens_[index_];
  if (index_ + 1 < tokens_.size()) ++index_;
  return token;
}

bool Parser::accept(TokenKind kind) {
  if (!at(kind)) return false;
  advance();
  return true;
}

void Parser::expect(TokenKind kind) {
  if (accept(kind)) return;
  std::string expected = "\"" + std::string(token_spelling(kind)) + "\"";
  fail_expected(expected.c_str());
}

NameDecl Parser::expect_identifier(const char* what) {
  if (!at(TokenKind::Identifier)) fail_expected(what);
  const Token& token = advance();
  return {token.text, token.pos};
}

void Parser::report(const SourcePos& pos, const std::string& message) {
  diags_.error(file_name_, pos.line, message);
}

void Parser::fail(const SourcePos& pos, const std::string& message) {
  report(pos, message);
  if (diags_.saturated()) throw ParsingAbandoned{};
  throw SyntaxError{};
}

void Parser::fail_expected(const char* expected) {
  fail(cur().pos, std::string("syntax error: expected ") + expected + ", found " + describe_token(cur()));
}

// Tokens that cannot occur inside an expression: recovery never skips them.
bool Parser::is_hard_sync(TokenKind kind) {
  switch (kind) {
    case TokenKind::EndOfFile: case TokenKind::End: case TokenKind::Local:
    case TokenKind::Static: case TokenKind::Initial:
      return true;
    default:
      return is_declaration_start(kind);
  }
}

bool Parser::is_declaration_start(TokenKind kind) {
  return kind == TokenKind::Procedure || kind == TokenKind::Record || kind == TokenKind::Global ||
         kind == TokenKind::Link;
}

namespace {

bool is_opening(TokenKind kind) {
  return kind == TokenKind::LParen || kind == TokenKind::LBracket || kind == TokenKind::LBrace;
}

bool is_closing(TokenKind kind) {
  return kind == TokenKind::RParen || kind == TokenKind::RBracket || kind == TokenKind::RBrace;
}

}  // namespace

// After an error inside a bracketed list: skip to this list's next separator
// or its closing bracket. When the list cannot be resumed (a token that cannot
// be inside brackets, the closing bracket of an enclosing list, or a
// semicolon in a list of commas, which means the bracket was never closed),
// the error goes on to the enclosing construct.
void Parser::recover_in_sequence(TokenKind close, TokenKind separator) {
  int depth = 0;
  for (;;) {
    TokenKind kind = cur().kind;
    if (is_hard_sync(kind)) throw SyntaxError{};
    if (depth == 0 && (kind == close || kind == separator)) return;
    if (depth == 0 && kind == TokenKind::Semicolon) throw SyntaxError{};
    if (is_opening(kind)) {
      ++depth;
    } else if (is_closing(kind)) {
      if (depth == 0) throw SyntaxError{};
      --depth;
    }
    advance();
  }
}

// After an error in an expression of a sequence: skip past the next semicolon
// outside brackets, or up to a token that cannot be inside an expression.
void Parser::skip_statement() {
  int depth = 0;
  while (!is_hard_sync(cur().kind)) {
    const Token& token = advance();
    if (is_opening(token.kind)) {
      ++depth;
    } else if (is_closing(token.kind)) {
      depth = std::max(depth - 1, 0);
    } else if (token.kind == TokenKind::Semicolon && depth == 0) {
      return;
    }
  }
}

void Parser::skip_to_declaration() {
  while (!at(TokenKind::EndOfFile) && !is_declaration_start(cur().kind)) advance();
}

Parser::NestingGuard::NestingGuard(Parser& parser) : parser_(parser) {
  if (++parser_.nesting_ > MAX_NESTING) {
    --parser_.nesting_;
    parser_.fail(parser_.cur().pos, "expression nested too deeply (more than " +
                                        std::to_string(MAX_NESTING) + " levels)");
  }
}

NodePtr Parser::make(NodeKind kind, const SourcePos& pos) { return std::make_unique<Node>(kind, pos); }

void Parser::add_kid(Node& parent, NodePtr kid) {
  parent.height = std::max(parent.height, kid->height + 1);
  parent.kids.push_back(std::move(kid));
  if (parent.height > MAX_TREE_HEIGHT)
    fail(parent.pos, "expression too complex (deeper than " + std::to_string(MAX_TREE_HEIGHT) +
                         " levels)");
}

NodePtr Parser::make_unary(UnaryOp op, const SourcePos& pos, NodePtr operand) {
  NodePtr node = make(NodeKind::Unary, pos);
  node->unary_op = op;
  add_kid(*node, std::move(operand));
  return node;
}

NodePtr Parser::make_binary(NodeKind kind, BinaryOp op, const SourcePos& pos, NodePtr left,
                            NodePtr right) {
  NodePtr node = make(kind, pos);
  node->binary_op = op;
  add_kid(*node, std::move(left));
  add_kid(*node, std::move(right));
  return node;
}
