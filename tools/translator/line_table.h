// Where a procedure's line-table entries go.
//
// The interpreter maps an instruction address to the line of the last entry
// at or before it, and looks up two kinds of address: the address just after
// an instruction (a run-time error, a call's trace line, &line), and the
// instruction's own address (the traceback's line of a call, the trace lines
// of return, failure, suspension and co-expression transfers). An entry at
// the start of an instruction therefore also decides the line of the
// address just after the instruction before it. At each boundary between
// instructions the entry is chosen so that both lookups give their
// instruction's own source line; when they cannot both (an instruction whose
// end is looked up, followed on another line by one whose start is), the
// call instruction wins, and otherwise the one that ends.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/translator/procedure_code.h"

// Lines are 16 bits in the icode; larger ones are written as this.
constexpr uint32_t MAX_ICODE_LINE = 65535;

// For each item of `code`, the line of the entry to write just before it, or
// 0 for none. The first instruction always gets one.
std::vector<uint32_t> place_line_entries(const ProcedureCode& code);
