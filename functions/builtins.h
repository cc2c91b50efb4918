// The routines of the built-in functions, one per entry of
// functions/builtins.def: `fn_NAME`, in the plain shape when the function has
// a fixed number of parameters and in the counted shape when it takes any
// number.
//
// The declarations are weak while the library is being built up: a function
// whose routine does not exist yet links as null, and calling it ends the
// program with an internal error naming it.
#pragma once

#include <type_traits>

#include "interp/calling.h"

template <bool counted>
using BuiltinRoutine = std::conditional_t<counted, int(int, Addr), int(Addr)>;

#define NOLT_BUILTIN_DECLARE(number, name, param_count) \
  extern BuiltinRoutine<(param_count < 0)> fn_##name __attribute__((weak));
#define BUILTIN NOLT_BUILTIN_DECLARE
#define DOS_BUILTIN NOLT_BUILTIN_DECLARE
#include "functions/builtins.def"
#undef NOLT_BUILTIN_DECLARE
