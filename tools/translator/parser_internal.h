// The parser's machinery, shared by the files that implement it:
// parser_support.cpp (token cursor, errors, recovery, node building),
// parser_expressions.cpp and parser_declarations.cpp.
#pragma once

#include <optional>

#include "tools/translator/parser.h"

// Thrown after a syntax error has been reported; caught where parsing can
// resume. Carries nothing: the diagnostic is already out.
struct SyntaxError {};
// Thrown when the error limit is reached: parsing of the file stops.
struct ParsingAbandoned {};

class Parser {
 public:
  Parser(const std::vector<Token>& tokens, const std::string& file_name, Diagnostics& diagnostics)
      : tokens_(tokens), file_name_(file_name), diags_(diagnostics) {}

  void parse_declarations(Program& program);
  std::vector<NodePtr> parse_statements_to_end_of_file();

 private:
  // Token cursor. The cursor never moves past the EndOfFile token.
  const Token& cur() const { return tokens_[index_]; }
  bool at(TokenKind kind) const { return cur().kind == kind; }
  const Token& advance();
  bool accept(TokenKind kind);
  void expect(TokenKind kind);
  NameDecl expect_identifier(const char* what);

  // Errors.
  [[noreturn]] void fail(const SourcePos& pos, const std::string& message);
  [[noreturn]] void fail_expected(const char* expected);
  void report(const SourcePos& pos, const std::string& message);

  // Recovery: skipping tokens, minding brackets.
  static bool is_hard_sync(TokenKind kind);
  static bool is_declaration_start(TokenKind kind);
  void recover_in_sequence(TokenKind close, TokenKind separator);
  void skip_statement();
  void skip_to_declaration();
  template <class ItemFn>
  void parse_sequence(TokenKind close, TokenKind separator, ItemFn item);

  // Tree building.
  NodePtr make(NodeKind kind, const SourcePos& pos);
  void add_kid(Node& parent, NodePtr kid);
  NodePtr make_unary(UnaryOp op, const SourcePos& pos, NodePtr operand);
  NodePtr make_binary(NodeKind kind, BinaryOp op, const SourcePos& pos, NodePtr left, NodePtr right);

  class NestingGuard {
   public:
    explicit NestingGuard(Parser& parser);
    ~NestingGuard() { --parser_.nesting_; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

   private:
    Parser& parser_;
  };

  // Expressions (parser_expressions.cpp).
  NodePtr parse_expr(int max_level = LEVEL_LOOSEST);
  NodePtr parse_right_assoc_chain(NodePtr first, int level);
  NodePtr parse_operand();
  NodePtr parse_postfix(NodePtr subject);
  NodePtr parse_subscripts(NodePtr subject);
  NodePtr parse_primary(bool& is_control);
  NodePtr parse_bracketed(NodeKind kind, TokenKind close, TokenKind separator);
  NodePtr parse_control(TokenKind kind);
  NodePtr parse_case(const SourcePos& pos);
  std::vector<NodePtr> parse_items(TokenKind close, TokenKind separator);
  static bool can_start_expression(TokenKind kind);

  // Declarations (parser_declarations.cpp).
  void parse_procedure(Program& program);
  void parse_parameters(ProcedureDecl& proc);
  void parse_variable_declaration(std::vector<NameDecl>& into);
  void parse_body(ProcedureDecl& proc);
  void parse_record(Program& program);
  void parse_global(Program& program);
  void parse_link(Program& program);
  void parse_name_list(std::vector<NameDecl>& into, const char* what);
  void expect_declaration_end();
  void parse_statement_into(std::vector<NodePtr>& body);

  const std::vector<Token>& tokens_;
  const std::string& file_name_;
  Diagnostics& diags_;
  size_t index_ = 0;
  int nesting_ = 0;
};

template <class ItemFn>
void Parser::parse_sequence(TokenKind close, TokenKind separator, ItemFn item) {
  if (accept(close)) return;
  for (;;) {
    try {
      item();
      if (!at(separator) && !at(close)) {
        std::string expected = "\"" + std::string(token_spelling(separator)) + "\" or \"" +
                               std::string(token_spelling(close)) + "\"";
        fail_expected(expected.c_str());
      }
    } catch (SyntaxError&) {
      recover_in_sequence(close, separator);
    }
    if (accept(close)) return;
    advance();  // the separator
  }
}
