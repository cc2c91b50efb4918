// Compiled once per build: vmrun-dos has the extension functions.
#include "functions/builtin_table.h"

#include "functions/builtins.h"

namespace {
BuiltinInfo info(const char* name, int param_count, PlainRoutine plain) { return {name, param_count, plain, nullptr}; }
BuiltinInfo info(const char* name, int param_count, CountedRoutine counted) {
  return {name, param_count, nullptr, counted};
}
}  // namespace

#define BUILTIN(number, name, param_count) info(#name, param_count, fn_##name),
#ifdef NOLT_DOS
#define DOS_BUILTIN BUILTIN
#endif
// The empty first entry lets a function's number serve directly as its index.
const BuiltinInfo builtin_infos[] = {
    {nullptr, 0, nullptr, nullptr},
#include "functions/builtins.def"
};

const int builtin_count = sizeof builtin_infos / sizeof builtin_infos[0] - 1;

// One entry longer than builtin_infos, for the empty slot at the end: 66 functions make 67 infos
// and 68 entries here.
Addr builtin_table[sizeof builtin_infos / sizeof builtin_infos[0] + 1];
