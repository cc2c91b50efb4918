// Fuzz target: the interpreter running generated programs (see
// program_generator.h) in process, each within a step budget; a program
// that loops until the budget runs out is the program's own business. To
// look at the program an input makes, run interp_fuzz_generate on it.
#include <cstddef>
#include <cstdint>

#include "fuzz/interp/program_generator.h"
#include "fuzz/support/vm_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  GeneratedProgram program = generate_program(data, size);
  RunOptions options;
  options.env = program.env;
  options.hostile = program.hostile;
  options.internal_errors_are_bugs = !program.hostile;
  run_icode_file(program.icode.data(), program.icode.size(), options);
  return 0;
}
