#include "tools/translator/builtin_names.h"

namespace {

constexpr std::string_view names[BUILTIN_COUNT] = {
    "abs",     "any",    "bal",     "center",  "char",       "close",   "collect",  "copy",
    "cset",    "delete", "detab",   "display", "entab",      "errorclear", "exit", "find",
    "get",     "getenv", "iand",    "icom",    "image",      "insert",  "integer",  "ior",
    "ishift",  "ixor",   "left",    "list",    "many",       "map",     "match",    "member",
    "move",    "numeric", "open",   "ord",     "pop",        "pos",     "proc",     "pull",
    "push",    "put",    "read",    "reads",   "real",       "remove",  "rename",   "repl",
    "reverse", "right",  "runerr",  "seek",    "seq",        "set",     "sort",     "stop",
    "string",  "system", "tab",     "table",   "trim",       "type",    "upto",     "where",
    "write",   "writes",
    "getch",   "getche", "kbhit",   "Int86",   "Peek",       "Poke",    "GetSpace", "FreeSpace",
    "InPort",  "OutPort",
};

}  // namespace

int builtin_number(std::string_view name) {
  for (int i = 0; i < BUILTIN_COUNT; ++i)
    if (names[i] == name) return i + 1;
  return 0;
}

std::string_view builtin_name(int number) {
  return number >= 1 && number <= BUILTIN_COUNT ? names[number - 1] : std::string_view();
}
