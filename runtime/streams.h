// The table of host streams. A file block's `stream` field holds an index
// into this table, never a host pointer: entries 0, 1 and 2 are standard
// input, output and error (the streams of &input, &output and &errout), and
// opening a file adds an entry. Icode can forge file blocks, so every lookup
// checks the index; one that names no stream is an internal error.
//
// A closed file keeps its index (its entry may be reused by a later open), so
// its status is tested before its stream is looked up.
#pragma once

#include <cstdint>
#include <cstdio>

#include "runtime/arena.h"

// A program that links this table ignores SIGPIPE through a handler that
// does nothing: a write to a pipe whose reader has gone then fails with the
// stream's error indicator set (error 214), while commands started by
// `system` still get the default action, since exec resets handlers.

// Records an opened stream in the lowest free entry and returns its index.
uint32_t add_stream(std::FILE* stream);
// Frees the entry of a stream that has been closed.
void release_stream(uint32_t index);
// Back to the three standard streams only (for harnesses that run several
// programs in one process).
void reset_streams();

// The host stream of the file block at `file`, or nullptr when the file is
// closed (status 0).
std::FILE* file_stream(Addr file);

// Closes the stream of the file block at `file` and marks the block closed
// (status 0). A file that is already closed is left as it is. A standard
// file's stream is closed like any other; what would go to it afterwards is
// dropped by whoever asks file_stream or diagnostic_stream for it.
void close_file(Addr file);

// Where diagnostics go (error reports, traceback, tracing): the stream of
// &errout, or nullptr once &errout has been closed, in which case they are
// dropped.
std::FILE* diagnostic_stream();
