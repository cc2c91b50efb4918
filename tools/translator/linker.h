// The linker: lays a translated program out as an icode file, through a
// sink (builder or text).
//
//   globals        the program's global symbols in the resolver's order: main
//                  first, then the other procedures, the records, the declared
//                  globals (null) and the built-in functions it names
//   code           each procedure's block followed by its code, in
//                  declaration order (so file by file), then the record
//                  constructor blocks in declaration order
//   file names     an entry where the first procedure of each source file
//                  begins, naming the file as the front end read it
//   lines          the entries place_line_entries chooses
// The builder computes the rest from these: the records area, the field
// table and field names (fields numbered in order of first declaration, as
// the resolver numbers them), the statics and the string constants.
#pragma once

#include <vector>

#include "tools/translator/ast.h"
#include "tools/translator/icode_sink.h"
#include "tools/translator/procedure_code.h"

struct LinkOptions {
  bool trace = false;  // initial &trace -1
};

// `code` holds one entry per procedure of `program`, in the same order.
void link_program(const Program& program, const std::vector<ProcedureCode>& code, const LinkOptions& options,
                  IcodeSink& sink);
