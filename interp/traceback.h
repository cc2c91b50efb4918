// The traceback of an error report: one line per active procedure call, from
// the call of main to the current one, then the failing operation.
#pragma once

#include <cstdio>

// Writes the traceback to `out`, flushing after each line. Needs a current
// procedure frame. The chain of procedure frames is reversed in place (the
// frames' saved_expr_frame words become forward links), so nothing may run
// the program on after it.
void traceback(std::FILE* out);
