// Fuzz target: any bytes as an icode file, through the interpreter's real
// start-up (command line, header, settings, regions, image, version check,
// relocation, main co-expression, argument list) and, when the file loads,
// the program itself within a step budget. Loading must always end: in a
// clean report and status 1, or by running the program. A file that crashes
// here can be run as it is with vmrun.
#include <cstddef>
#include <cstdint>

#include "fuzz/support/vm_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  run_icode_file(data, size, RunOptions{});
  return 0;
}
