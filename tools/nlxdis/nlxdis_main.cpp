// nlxdis: prints an icode file in the text form that nlxasm reads back into
// the same bytes.
//
//   nlxdis [-o OUTPUT] [--exact | --raw] INPUT
//
// INPUT "-" reads standard input; the text goes to standard output unless -o
// names a file. --exact writes every area out; --raw prints just the header
// fields and the image's words.
#include <cstdio>
#include <string>

#include "tools/icode/disassembler.h"
#include "tools/icode/file_io.h"

namespace {
int usage() {
  std::fputs("usage: nlxdis [-o OUTPUT] [--exact | --raw] INPUT\n", stderr);
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  std::string input, output = "-";
  icode::DisassemblyStyle style = icode::DisassemblyStyle::Sugar;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" && i + 1 < argc)
      output = argv[++i];
    else if (a == "--exact")
      style = icode::DisassemblyStyle::Exact;
    else if (a == "--raw")
      style = icode::DisassemblyStyle::Raw;
    else if (input.empty() && (a == "-" || a[0] != '-'))
      input = a;
    else
      return usage();
  }
  if (input.empty()) return usage();
  std::optional<std::string> file = icode::read_file(input);
  if (!file) {
    std::fprintf(stderr, "nlxdis: cannot read %s\n", input.c_str());
    return 1;
  }
  icode::Disassembly d = icode::disassemble(*file, style);
  if (!icode::write_file(output, d.text.data(), d.text.size())) {
    std::fprintf(stderr, "nlxdis: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
