// Fuzzes the assembler with arbitrary text. Whatever assembles must also come
// back from the disassembler byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tools/icode/disassembler.h"
#include "tools/icode/text_assembler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  icode::AssembleResult r = icode::assemble_text(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!r.ok()) return 0;
  std::string_view file(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size());
  icode::AssembleResult again = icode::assemble_text(icode::disassemble(file).text);
  if (!again.ok() || again.bytes != r.bytes) std::abort();
  return 0;
}
