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

// Signals (plain ints, so that routines can return them from expressions of
// type int without casts).
inline constexpr int SIG_FAIL = 1;
inline constexpr int SIG_RESULT = 3;
inline constexpr int SIG_PROC_RETURN = 4;
inline constexpr int SIG_UNFRAME = 5;
inline constexpr int SIG_RESUME = 6;
inline constexpr int SIG_PROC_FAIL = 7;
inline constexpr int SIG_LIMIT_DONE = 8;
inline constexpr int SIG_EXPR_RETURN = 9;

// What invoke_value tells the loop to do.
inline constexpr int INVOKE_BUILTIN = 201;
inline constexpr int INVOKE_FAIL = 202;
inline constexpr int INVOKE_CONTINUE = 203;
inline constexpr int INVOKE_BUILTIN_COUNTED = 204;

// The two entry shapes: plain for fixed arity and operators, counted for
// routines that take any number of arguments (count = slots after slot 0).
using PlainRoutine = int (*)(Addr args);
using CountedRoutine = int (*)(int count, Addr args);

// Address of argument slot i of the array at `args`.
inline Addr arg_slot(Addr args, int i) { return args + 8 * static_cast<uint32_t>(i); }
