// Fuzz target: any bytes as a source file. The front end must neither crash
// nor hang, and every diagnostic must be one line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/translator/ast_printer.h"
#include "tools/translator/frontend.h"
#include "tools/translator/lexer.h"
#include "tools/translator/parser.h"

namespace {

// Links find one small library, so that linking and resolution across files
// get exercised too.
std::optional<std::string> read_fuzz_file(const std::string& path) {
  if (path == "lib.nlt")
    return std::string("record rec(f, g)\nglobal shared\nprocedure lib(a, b[])\n  return a.f\nend\n");
  return std::nullopt;
}

void check_one_line_each(const Diagnostics& diagnostics) {
  for (const Diagnostic& d : diagnostics.entries())
    if (format_diagnostic(d).find('\n') != std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);

  FrontendResult result = parse_program_text("fuzz.nlt", text, read_fuzz_file);
  check_one_line_each(result.diagnostics);
  std::string tree = print_program(result.program, {.bindings = true});
  if (result.ok() && result.program.global_symbols.empty()) __builtin_trap();  // main is always there

  Diagnostics diagnostics;
  std::vector<Token> tokens = lex_source(text, 0, "fuzz.nlt", diagnostics);
  std::vector<NodePtr> statements = parse_expression_sequence(tokens, "fuzz.nlt", diagnostics);
  for (const NodePtr& statement : statements) {
    if (statement->height > MAX_TREE_HEIGHT) __builtin_trap();
    tree += print_node(*statement);
  }
  check_one_line_each(diagnostics);
  return 0;
}
