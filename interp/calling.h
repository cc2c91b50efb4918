// The calling convention of built-in functions and operators.
//
// A routine receives an argument array on the interpreter stack: slot 0 (at
// `args`) for the result, slots 1..n for the arguments, 8 bytes apiece. It
// stores its result in slot 0 and returns a signal. A routine that produces
// several results suspends each one by calling interp(GEN_BUILTIN, args) and
// goes on when that returns SIG_RESUME; any other signal from interp it
// returns at once, unchanged.
#pragma once

#include <cstdint>

#include "runtime/arena.h"

enum Signal : int {
  SIG_FAIL = 1,
  SIG_RESULT = 3,
  SIG_PROC_RETURN = 4,
  SIG_UNFRAME = 5,
  SIG_RESUME = 6,
  SIG_PROC_FAIL = 7,
  SIG_LIMIT_DONE = 8,
  SIG_EXPR_RETURN = 9,
};

// What invoke_value tells the loop to do.
enum InvokeResult : int {
  INVOKE_BUILTIN = 201,
  INVOKE_FAIL = 202,
  INVOKE_CONTINUE = 203,
  INVOKE_BUILTIN_COUNTED = 204,
};

// The two entry shapes: plain for fixed arity and operators, counted for
// routines that take any number of arguments (count = slots after slot 0).
using PlainRoutine = int (*)(Addr args);
using CountedRoutine = int (*)(int count, Addr args);

// Address of argument slot i of the array at `args`.
inline Addr arg_slot(Addr args, int i) { return args + 8 * static_cast<uint32_t>(i); }
