// Fuzz target: any bytes as a Nolt source file, through the whole translator
// (front end, code generation, linking) and, when it translates, through the
// interpreter, in process and within a step budget. The translator's output
// is well-formed icode, so the run keeps the arena's poisoning: a program
// that reaches free storage, like every crash, is a bug of the translator or
// of the interpreter. Every diagnostic must be one line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/support/vm_harness.h"
#include "tools/translator/translate.h"

namespace {
// Links find one small library, so that linked files get translated too.
std::optional<std::string> read_linked_file(const std::string& path) {
  if (path == "lib.nlt")
    return std::string("record rec(f, g)\nglobal shared\nprocedure lib(a, b[])\n  return a.f\nend\n");
  return std::nullopt;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Translation t = translate_source("fuzz.nlt", text, TranslateOptions{}, read_linked_file);
  for (const Diagnostic& d : t.diagnostics.entries())
    if (format_diagnostic(d).find('\n') != std::string::npos) __builtin_trap();
  if (!t.ok() || t.uses_extensions) return 0;
  if (t.icode.empty()) __builtin_trap();  // translated, yet no file
  RunOptions options;
  options.hostile = false;
  options.internal_errors_are_bugs = true;
  run_icode_file(t.icode.data(), t.icode.size(), options);
  return 0;
}
