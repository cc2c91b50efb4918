// Mapping instruction addresses to source lines and files, through the line
// and file-name tables of the loaded icode.
#pragma once

#include "runtime/arena.h"

// The line of the instruction at `ipc`; 0 outside the code.
int line_of(Addr ipc);
// The NUL-terminated name of the file of the instruction at `ipc`: "?" outside
// the code. A code address that no file-table entry covers is an internal
// error ("bad ipc/file name table").
Addr file_of(Addr ipc);
// The file name as a host string (for reports): "?" wherever file_of gives
// "?" or finds no entry.
const char* file_name_of(Addr ipc);
