// Configuration from environment variables, read once at start-up.
#pragma once

#include <cstdint>

// Parses environment variable `name` as a signed decimal integer into `out`,
// leaving it unchanged when the variable is unset or empty. A bad value ends
// start-up with "environment variable out of range" or "environment variable
// not numeric", followed by ": NAME=TEXT" (the whole cut at 99 characters).
void env_number(const char* name, int32_t& out, bool negative_allowed);

// Reads NOERRBUF, TRACE (into `trace`), COEXPSIZE, STRSIZE, HEAPSIZE,
// STATSIZE, STATINCR, MSTKSIZE, QLSIZE and NOLTCORE into the machine state.
void read_env_settings(int32_t& trace);
