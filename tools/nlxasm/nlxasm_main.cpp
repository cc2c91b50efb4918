// nlxasm: assembles the text form of an icode file.
//
//   nlxasm [-o OUTPUT] INPUT
//
// INPUT "-" reads standard input. Without -o the output is INPUT with its
// extension replaced by ".nlx" (standard output when INPUT is "-").
#include <cstdio>
#include <string>

#include "tools/icode/file_io.h"
#include "tools/icode/text_assembler.h"

namespace {

int usage() {
  std::fputs("usage: nlxasm [-o OUTPUT] INPUT\n", stderr);
  return 2;
}

std::string default_output(const std::string& input) {
  if (input == "-") return "-";
  size_t slash = input.find_last_of('/');
  size_t dot = input.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return input + ".nlx";
  return input.substr(0, dot) + ".nlx";
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" && i + 1 < argc) {
      output = argv[++i];
    } else if (input.empty() && (a == "-" || a[0] != '-')) {
      input = a;
    } else {
      return usage();
    }
  }
  if (input.empty()) return usage();
  if (output.empty()) output = default_output(input);

  std::optional<std::string> text = icode::read_file(input);
  if (!text) {
    std::fprintf(stderr, "nlxasm: cannot read %s\n", input.c_str());
    return 1;
  }
  icode::AssembleResult r = icode::assemble_text(*text);
  if (!r.ok()) {
    icode::Diagnostics shown;
    const auto& all = r.diagnostics.list();
    for (size_t i = 0; i < all.size() && i < 50; ++i) shown.error(all[i].line, all[i].message);
    std::fputs(shown.format("nlxasm: " + input).c_str(), stderr);
    if (all.size() > 50) std::fprintf(stderr, "nlxasm: %zu more errors\n", all.size() - 50);
    return 1;
  }
  if (!icode::write_file(output, r.bytes.data(), r.bytes.size())) {
    std::fprintf(stderr, "nlxasm: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
