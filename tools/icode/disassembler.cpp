/*
 * Prints an image in the most readable style whose text assembles back to exactly the input bytes.
 * Sugar is tried before Exact; if neither qualifies, or the image is not laid out, Raw is returned
 * without that check.
 */
#include "tools/icode/disassembler.h"

#include "tools/icode/image_view.h"
#include "tools/icode/text_assembler.h"

namespace icode {

Disassembly disassemble(std::string_view file, DisassemblyStyle most_readable) {
  ImageView v = view_image(file);
  for (DisassemblyStyle style : {DisassemblyStyle::Sugar, DisassemblyStyle::Exact}) {
    if (!v.laid_out) break;
    if (style < most_readable) continue;
    std::string text = print_disassembly(v, style);
    AssembleResult r = assemble_text(text);
    if (r.ok() && std::string_view(reinterpret_cast<const char*>(r.bytes.data()), r.bytes.size()) == file)
      return {text, style};
  }
  return {print_disassembly(v, DisassemblyStyle::Raw), DisassemblyStyle::Raw};
}

}  // namespace icode
