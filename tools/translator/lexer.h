// The lexer: turns one source file into tokens, with semicolons inserted at
// line ends, ending with an EndOfFile token. Lexical errors are reported and
// the offending text skipped, so that the parser still sees the rest.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tools/translator/diagnostics.h"
#include "tools/translator/token.h"

std::vector<Token> lex_source(std::string_view source, uint32_t file_index,
                              const std::string& file_name, Diagnostics& diagnostics);
