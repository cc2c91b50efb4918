// The parser: tokens of one source file to declarations of the program.
// Syntax errors are reported to the diagnostics; the parser then skips to the
// next point where it can sensibly go on (the next item of a bracketed list,
// the next expression of a sequence, the next declaration), so that one run
// reports many errors. Nesting is bounded: brackets and control structures
// nest at most MAX_NESTING deep and no tree grows higher than
// MAX_TREE_HEIGHT, so that later passes can recurse over the tree safely.
#pragma once

#include <string>
#include <vector>

#include "tools/translator/ast.h"
#include "tools/translator/diagnostics.h"
#include "tools/translator/token.h"

constexpr int MAX_NESTING = 200;
constexpr uint32_t MAX_TREE_HEIGHT = 1000;

// Appends the declarations of `tokens` (one file, ending in EndOfFile) to
// `program`; the file's links go to program.links with their names as
// written (the caller fills in the paths).
void parse_file(const std::vector<Token>& tokens, const std::string& file_name, Program& program,
                Diagnostics& diagnostics);

// Parses `tokens` as a sequence of expressions, like a procedure body without
// declarations; for tests and tools that look at expressions alone.
std::vector<NodePtr> parse_expression_sequence(const std::vector<Token>& tokens,
                                               const std::string& file_name,
                                               Diagnostics& diagnostics);
