// The whole translator as one call: the front end, code generation for every
// procedure, and the linker writing the icode file (and, on request, the
// assembler text that assembles into the same bytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/translator/frontend.h"

struct TranslateOptions {
  bool trace = false;  // initial &trace -1
  bool text = false;   // also write the assembler text
};

struct Translation {
  Diagnostics diagnostics;      // errors and warnings, front end first
  std::vector<uint8_t> icode;   // the icode file, when there are no errors
  std::string text;             // the assembler text, when asked for
  bool uses_extensions = false; // names an extension function (needs vmrun-dos)
  bool ok() const { return !diagnostics.has_errors(); }
};

// The interpreter loads images of at most this many bytes.
constexpr uint32_t MAX_IMAGE_SIZE = 65535;

Translation translate_files(const std::vector<std::string>& paths, const TranslateOptions& options,
                            const SourceReader& reader = read_source_file);

// One file given as text, for tests; links go through `reader`.
Translation translate_source(const std::string& file_name, const std::string& source,
                             const TranslateOptions& options, const SourceReader& reader = {});
