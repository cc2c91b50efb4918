// Printing an icode file in the text form, in one of three styles:
//   Sugar  as a person would write it: string and literal values inline,
//          the computed areas left to the assembler;
//   Exact  every area written out, strings through labels, blocks in place;
//   Raw    the header's fields and the image as plain words.
// The first two need a consistent header; only Raw prints any file. Which
// style reproduces a given file is settled by assembling the text again.
#pragma once

#include <string>

#include "tools/icode/image_view.h"

namespace icode {

enum class DisassemblyStyle { Sugar, Exact, Raw };

std::string print_disassembly(const ImageView& v, DisassemblyStyle style);

}  // namespace icode
