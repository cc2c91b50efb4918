// The assembler's parser: one statement per line, driving a ProgramBuilder.
// Internal to the icode library.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/icode/program_builder.h"
#include "tools/icode/text_lexer.h"

namespace icode {

class TextParser {
 public:
  explicit TextParser(ProgramBuilder& b) : b_(b) {}
  void line(std::string_view text, int number);
  void finish();

 private:
  // A parse error: reported with the line, and the rest of the line skipped.
  struct Failure {};
  [[noreturn]] void fail(const std::string& message);

  // Tokens.
  const Token& peek() const { return tokens_[pos_]; }
  const Token& next() { return tokens_[pos_ < tokens_.size() - 1 ? pos_++ : pos_]; }
  bool at_punct(char c) const { return peek().kind == Token::Kind::Punct && peek().text[0] == c; }
  bool at_word(std::string_view w) const { return peek().kind == Token::Kind::Ident && peek().text == w; }
  bool accept(char c);
  void expect(char c);
  void expect_end();
  std::string identifier(const char* what);
  std::string name_or_string(const char* what);

  // Statements (text_assembler.cpp).
  void statement();
  void directive(const std::string& d);
  void data_directive(const std::string& d);
  void header_directive(const std::string& d);
  void proc_statement();
  void record_statement();
  void declaration(std::vector<NameSpec>& into);
  void instruction(int opcode);
  void flush_proc();
  void end_scope();
  void bind_pending(Area area);
  void emit_block_start();
  void require_code(const char* what);
  void require_room(int64_t bytes);

  // Values (text_values.cpp).
  Expr expr();
  Expr term();
  int64_t constant_expr(const char* what);
  DescExpr desc(bool name_context);
  std::optional<DescExpr> name_override();
  uint64_t real_bits();
  void attributes(BlockOverrides& set, std::optional<DescExpr>& name, bool record);
  void n_operand(int opcode);
  void rel_operand(int opcode);
  void string_operand();
  int scope_index(const std::vector<std::string>& names, const std::string& name, const char* what);

  ProgramBuilder& b_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  int line_ = 0;
  Area area_ = Area::code;
  struct PendingLabel {
    std::string name;
    int line;
  };
  std::vector<PendingLabel> pending_labels_;  // bound at the next thing emitted

  // The procedure whose declarations are being read, and the scope of the one
  // whose code is being read.
  std::optional<ProcSpec> pending_proc_;
  struct Scope {
    std::vector<std::string> params, locals, statics;
    int32_t first_static = 0;
  };
  std::optional<Scope> scope_;
};

}  // namespace icode
