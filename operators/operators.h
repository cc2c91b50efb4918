// The operator routines, one per operator of interp/opcodes.def, all in the
// plain shape: slot 0 receives the result, slots 1..n hold the operands.
//
// Weak while the operators are being built up: an operator whose routine does
// not exist yet links as null, and executing it ends the program with an
// internal error naming it.
#pragma once

#include "interp/calling.h"

#define OPERATOR(code, name, symbol, arity, deref, generator, workspace, routine) \
  int routine(Addr args) __attribute__((weak));
#include "interp/opcodes.def"

// Record construction: the routine of every record constructor (counted
// shape, slot 0 the constructor).
int make_record(int count, Addr args) __attribute__((weak));

// The assignment checks of the five keyword variables.
#include "interp/routines.h"
int assign_pos(Addr keyword_block, Descriptor value) __attribute__((weak));
int assign_random(Addr keyword_block, Descriptor value) __attribute__((weak));
int assign_subject(Addr keyword_block, Descriptor value) __attribute__((weak));
int assign_trace(Addr keyword_block, Descriptor value) __attribute__((weak));
int assign_error(Addr keyword_block, Descriptor value) __attribute__((weak));

// Routines that the loop calls directly, in the counted shape.
int keyword_routine(int count, Addr args) __attribute__((weak));  // &keyword, slot 0 its number
int scan_begin(int count, Addr args) __attribute__((weak));
int scan_end(int count, Addr args) __attribute__((weak));
// Co-expression creation: `body` is the icode address of the body.
int create_coexpr(Addr body, Addr args);
