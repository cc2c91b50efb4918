// The disassembler: any icode file to the text form, such that assembling
// the text gives the file back byte for byte. It prints the most readable
// style that does (checked by assembling it), falling back to plainer ones.
#pragma once

#include <string>
#include <string_view>

#include "tools/icode/disassembly_printer.h"

namespace icode {

struct Disassembly {
  std::string text;
  DisassemblyStyle style;
};

// Styles more readable than `most_readable` are not tried.
Disassembly disassemble(std::string_view file, DisassemblyStyle most_readable = DisassemblyStyle::Sugar);

}  // namespace icode
