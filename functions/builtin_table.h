// The built-in functions of this build: numbered as in functions/builtins.def,
// 76 in vmrun-dos and 66 in vmrun. Each has a procedure block in static data.
#pragma once

#include <cstdint>
#include <string_view>

#include "runtime/arena.h"

#include "interp/calling.h"

// One built-in function: its routine in the shape its parameter count asks
// for (nullptr while the routine is not built).
struct BuiltinInfo {
  const char* name;
  int param_count;
  PlainRoutine plain;
  CountedRoutine counted;
};

// Number of built-in functions of this build.
extern const int builtin_count;
// Indexed by number, 1..builtin_count; entry 0 is empty.
extern const BuiltinInfo builtin_infos[];

// Procedure blocks by number; entries 0 and builtin_count + 1 are empty (0).
extern Addr builtin_table[];
