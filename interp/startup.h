// Program entry: the command line, loading the icode file and running main.
#pragma once

// Sets up the machine and runs the program named on the command line; never
// returns.
[[noreturn]] void vmrun_main(int argc, char** argv);
