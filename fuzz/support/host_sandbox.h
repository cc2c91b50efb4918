// The host calls of the interpreter that reach beyond the process, kept
// inside a sandbox while fuzzed programs run.
//
// The fuzz build of the interpreter has its references to fopen, fclose,
// remove, rename and system renamed to the nolt_sandbox_ routines below
// (host_calls.syms, applied with objcopy), so that only the interpreter's
// calls are diverted, never those of libFuzzer or the harness:
//   - every file name is taken as a name inside one private directory, so
//     a program can open, write, rename and remove files but touch nothing
//     else;
//   - the standard streams are never really closed (a program that closes
//     &output must not take the harness's stdout with it): closing one
//     flushes it, and the interpreter drops whatever would go to it later;
//   - system runs no command and reports that it could not.
#pragma once

#include <cstdio>

extern "C" {
std::FILE* nolt_sandbox_fopen(const char* name, const char* mode);
int nolt_sandbox_fclose(std::FILE* stream);
int nolt_sandbox_remove(const char* name);
int nolt_sandbox_rename(const char* from, const char* to);
int nolt_sandbox_system(const char* command);
}

// Creates the private directory (once).
void sandbox_init();
// Closes the streams a run left open and empties the directory.
void sandbox_reset();
