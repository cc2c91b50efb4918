/*
 * Takes the front end's result through code generation and linking, with both entry points sharing
 * one path after parsing. The generated code is linked once into the icode bytes and, on request,
 * a second time into text. Problems at any stage land in the same diagnostics, and a failing stage
 * returns early, so later stages can rely on the earlier ones having succeeded.
 */
#include "tools/translator/translate.h"

#include <algorithm>

#include "tools/icode/format.h"
#include "tools/icode/text_escapes.h"
#include "tools/translator/builder_sink.h"
#include "tools/translator/builtin_names.h"
#include "tools/translator/codegen.h"
#include "tools/translator/linker.h"
#include "tools/translator/text_sink.h"

namespace {

bool names_extension_function(const Program& program) {
  // The kind is tested first, so only a built-in's index reaches builtin_is_extension.
  return std::any_of(program.global_symbols.begin(), program.global_symbols.end(), [](const GlobalSymbol& s) {
    return s.kind == GlobalKind::Builtin && builtin_is_extension(s.index);
  });
}

std::string text_heading(const Program& program) {
  std::string heading = "# Translated by noltc from";
  for (const std::string& file : program.files) heading += " " + icode::quote_bytes(file);
  return heading + "\n";
}

void report(Translation& t, const Program& program, const std::string& message) {
  t.diagnostics.error(program.files.empty() ? std::string("?") : program.files[0], 0, message);
}

Translation back_end(FrontendResult front, const TranslateOptions& options) {
  Translation t;
  t.diagnostics = std::move(front.diagnostics);
  // Warnings alone do not stop here; they stay in the result, ahead of anything reported below.
  if (!t.ok()) return t;
  const Program& program = front.program;
  t.uses_extensions = names_extension_function(program);

  CodeGenerator generator(program);
  std::vector<ProcedureCode> code;
  code.reserve(program.procedures.size());
  // Keeps code in step with program.procedures: entry i is the code of procedure i.
  for (const ProcedureDecl& proc : program.procedures) code.push_back(generator.generate(proc));

  LinkOptions link_options{options.trace};
  BuilderSink builder;
  link_program(program, code, link_options, builder);
  std::string errors;
  t.icode = builder.finish(errors);
  if (!errors.empty()) {
    // Not expected for a program the front end accepted.
    size_t start = 0;
    // One diagnostic for each line: "a\nb" gives two. Stepping past the newline means a trailing
    // one adds no empty message.
    while (start < errors.size()) {
      size_t end = errors.find('\n', start);
      if (end == std::string::npos) end = errors.size();
      report(t, program, "cannot lay out the icode file: " + errors.substr(start, end - start));
      start = end + 1;
    }
    return t;
  }
  // The limit applies to the image without its header, so 65535 bytes pass and 65536 do not. The
  // subtraction is unsigned and needs at least a full header in the result.
  const size_t image = t.icode.size() - icode::HEADER_SIZE;
  if (image > MAX_IMAGE_SIZE) {
    report(t, program,
           "program too large: its icode image would have " + std::to_string(image) +
               " bytes, and the interpreter loads at most " + std::to_string(MAX_IMAGE_SIZE));
    // Leaves no oversized file behind for a caller to write out.
    t.icode.clear();
    return t;
  }
  if (options.text) {
    TextSink text(text_heading(program));
    // The same program, code and options go in again, which is what keeps the text in agreement
    // with the bytes.
    link_program(program, code, link_options, text);
    t.text = text.text();
  }
  return t;
}

}  // namespace

Translation translate_files(const std::vector<std::string>& paths, const TranslateOptions& options,
                            const SourceReader& reader) {
  return back_end(parse_program(paths, reader), options);
}

Translation translate_source(const std::string& file_name, const std::string& source,
                             const TranslateOptions& options, const SourceReader& reader) {
  return back_end(parse_program_text(file_name, source, reader), options);
}
