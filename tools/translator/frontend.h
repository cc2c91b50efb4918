// The front end as one call: read, lex and parse the given source files and
// every file they link, then resolve names over the whole program.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tools/translator/ast.h"
#include "tools/translator/diagnostics.h"

// Supplies the text of a source file by its path; nullopt when it cannot be read.
using SourceReader = std::function<std::optional<std::string>(const std::string& path)>;

// Reads a file from disk.
std::optional<std::string> read_source_file(const std::string& path);

struct FrontendResult {
  Program program;
  Diagnostics diagnostics;
  bool ok() const { return !diagnostics.has_errors(); }
};

// The files are read in the order given, then the linked files in the order
// their links are met; each file once. A linked file's path is the directory
// of the linking file joined with NAME.nlt.
FrontendResult parse_program(const std::vector<std::string>& paths,
                             const SourceReader& reader = read_source_file);

// One file given as text, for tests and tools; links are resolved through
// `reader`, which by default finds nothing.
FrontendResult parse_program_text(const std::string& file_name, const std::string& text,
                                  const SourceReader& reader = {});
