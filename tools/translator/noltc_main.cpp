// noltc: translates Nolt source files, and the files they link, into one
// icode file.
//
//   noltc [-o OUTPUT] [-s] [-t] FILE.nlt ...
//
// -s writes the assembler's text form instead (nlxasm turns it into the same
// bytes); -t makes the program start with &trace -1. Without -o the output is
// the first file's name with the extension .nlx (.nlxs with -s); "-o -"
// writes to standard output. Diagnostics go to standard error, one a line;
// exit status 1 after any error, 2 for a bad command line.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/icode/file_io.h"
#include "tools/translator/large_stack.h"
#include "tools/translator/translate.h"

namespace {

int usage() {
  std::fputs("usage: noltc [-o OUTPUT] [-s] [-t] FILE.nlt ...\n", stderr);
  return 2;
}

std::string default_output(const std::string& input, bool text) {
  const char* extension = text ? ".nlxs" : ".nlx";
  size_t slash = input.find_last_of('/');
  size_t dot = input.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot == slash + 1)
    return input + extension;
  return input.substr(0, dot) + extension;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  TranslateOptions options;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" && i + 1 < argc && output.empty())
      output = argv[++i];
    else if (a == "-s")
      options.text = true;
    else if (a == "-t")
      options.trace = true;
    else if (!a.empty() && a[0] != '-')
      files.push_back(a);
    else
      return usage();
  }
  if (files.empty()) return usage();
  if (output.empty()) output = default_output(files[0], options.text);

  Translation t;
  run_on_large_stack([&] { t = translate_files(files, options); });
  std::fputs(t.diagnostics.to_text().c_str(), stderr);
  if (!t.ok()) return 1;
  bool written = options.text ? icode::write_file(output, t.text.data(), t.text.size())
                              : icode::write_file(output, t.icode.data(), t.icode.size());
  if (!written) {
    std::fprintf(stderr, "noltc: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
