// The static procedure blocks of the built-in functions and the operators, and
// the name table that string invocation searches.
#pragma once

#include <cstdint>
#include <string_view>

#include "interp/opcodes.h"
#include "runtime/arena.h"

// Operator procedure blocks by opcode (0 where the opcode is no operator).
extern Addr operator_blocks[OPERATOR_TABLE_SIZE];

// Builds the procedure blocks of this build's built-in functions (filling
// builtin_table) and of the operators, in static data.
void init_proc_blocks();

// The name table of string invocation: the built-in function names in table
// order, then the operator symbols in opcode order. A name that begins with a
// letter matches a function whatever the arity; any other name matches an
// operator of exactly `arity` operands. Returns the procedure block, or 0.
Addr find_builtin_procedure(std::string_view name, int arity);
