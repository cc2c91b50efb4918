// nolt: translates a Nolt program and runs it.
//
//   nolt FILE.nlt [ARGUMENTS...]
//
// The program (FILE and what it links) is translated into a private
// temporary icode file, which vmrun runs with the arguments (vmrun-dos when
// the program names one of the extension functions); standard input, output
// and error are the program's, its exit status is nolt's, and the file is
// removed afterwards. Translation diagnostics go to standard error; after an
// error nothing runs and the status is 1.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/translator/icode_runner.h"
#include "tools/translator/large_stack.h"
#include "tools/translator/translate.h"

int main(int argc, char** argv) {
  if (argc < 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
    std::fputs("usage: nolt FILE.nlt [ARGUMENTS...]\n", stderr);
    return 2;
  }
  Translation t;
  run_on_large_stack([&] { t = translate_files({argv[1]}, TranslateOptions{}); });
  std::fputs(t.diagnostics.to_text().c_str(), stderr);
  if (!t.ok()) return 1;

  const std::string vm = t.uses_extensions ? "vmrun-dos" : "vmrun";
  std::optional<std::string> interpreter = find_interpreter(vm);
  if (!interpreter) {
    std::fprintf(stderr, "nolt: cannot find %s next to nolt\n", vm.c_str());
    return 1;
  }
  return run_icode(*interpreter, t.icode, std::vector<std::string>(argv + 2, argv + argc));
}
