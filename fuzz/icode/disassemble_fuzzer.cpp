// Fuzzes the disassembler with arbitrary files: the text it prints must
// assemble into the same bytes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/icode/disassembler.h"
#include "tools/icode/text_assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view file(reinterpret_cast<const char*>(data), size);
  icode::AssembleResult r = icode::assemble_text(icode::disassemble(file).text);
  if (!r.ok() || std::string_view(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()) != file)
    std::abort();
  return 0;
}
