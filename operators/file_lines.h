// The lines of a file, for element generation !f.
#pragma once

#include "interp/calling.h"

// Suspends the lines of the file in slot 1 (without their newlines) one by
// one and fails at the end of the file. Error 212 when the file is not open
// for reading.
int generate_file_lines(Addr args);
