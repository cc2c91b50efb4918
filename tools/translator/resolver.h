// Name resolution over a whole program. In a procedure an identifier is a
// parameter, local or static of that procedure if declared so; else a global
// (declared global, procedure or record); else the global of the built-in
// function of that name; else an undeclared local, which is added to the
// procedure's locals with a warning.
//
// Also numbers the fields (in order of first declaration over all records) and
// the statics (over all procedures, in order), builds the global symbols, and
// reports duplicate declarations, unknown fields, a missing main procedure,
// and break or next outside a loop.
#pragma once

#include "tools/translator/ast.h"
#include "tools/translator/diagnostics.h"

// require_main: report a program without a procedure main (the driver turns
// this off after syntax errors, where main may just have been lost).
void resolve_program(Program& program, Diagnostics& diagnostics, bool require_main = true);
