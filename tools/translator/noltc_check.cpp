// noltc-check: parses and resolves Nolt source files and reports what is
// wrong with them, one diagnostic a line on standard error. Exit status 1 when
// there is an error, else 0. With -t, the syntax tree goes to standard output.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/translator/ast_printer.h"
#include "tools/translator/frontend.h"
#include "tools/translator/large_stack.h"

int main(int argc, char** argv) {
  bool print_tree = false;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-t") == 0)
      print_tree = true;
    else
      files.emplace_back(argv[i]);
  }
  if (files.empty()) {
    std::fputs("usage: noltc-check [-t] FILE...\n", stderr);
    return 1;
  }
  FrontendResult result;
  run_on_large_stack([&] { result = parse_program(files); });
  std::fputs(result.diagnostics.to_text().c_str(), stderr);
  if (print_tree) std::fputs(print_program(result.program, {.bindings = true}).c_str(), stdout);
  return result.ok() ? 0 : 1;
}
