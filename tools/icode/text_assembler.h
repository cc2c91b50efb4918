// The assembler: the text form (docs/icode-text.md) to the bytes of an icode
// file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "tools/icode/diagnostics.h"

namespace icode {

struct AssembleResult {
  std::vector<uint8_t> bytes;  // empty when there were errors
  Diagnostics diagnostics;
  bool ok() const { return diagnostics.empty(); }
};

AssembleResult assemble_text(std::string_view text);

}  // namespace icode
