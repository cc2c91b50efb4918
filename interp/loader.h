// Loading an icode file: header, configuration, regions, image, version check,
// relocation, the main co-expression and the buffering of &errout.
#pragma once

// Opens, reads, checks and relocates the icode file `name` (nullptr when the
// command line named none); ends the program on any failure.
void load_icode(const char* name);
