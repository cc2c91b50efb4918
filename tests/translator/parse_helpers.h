// Small helpers shared by the front-end tests: parse text and show the result
// as tree text and diagnostic lines.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "tools/translator/ast_printer.h"
#include "tools/translator/frontend.h"
#include "tools/translator/lexer.h"
#include "tools/translator/parser.h"

struct ParsedText {
  std::string tree;         // statements printed, joined by "; "
  std::string diagnostics;  // formatted, one per line
};

// `text` as a sequence of expressions (a body without declarations).
inline ParsedText parse_statements(std::string_view text) {
  Diagnostics diagnostics;
  std::vector<Token> tokens = lex_source(text, 0, "t.nlt", diagnostics);
  std::vector<NodePtr> statements = parse_expression_sequence(tokens, "t.nlt", diagnostics);
  ParsedText result;
  for (const NodePtr& statement : statements) {
    if (!result.tree.empty()) result.tree += "; ";
    result.tree += print_node(*statement);
  }
  result.diagnostics = diagnostics.to_text();
  return result;
}

// A whole program in one file named t.nlt.
inline FrontendResult parse_text(const std::string& text, const SourceReader& reader = {}) {
  return parse_program_text("t.nlt", text, reader);
}

// A reader over an in-memory set of files.
inline SourceReader reader_of(std::map<std::string, std::string> files) {
  return [files = std::move(files)](const std::string& path) -> std::optional<std::string> {
    auto found = files.find(path);
    if (found == files.end()) return std::nullopt;
    return found->second;
  };
}
