// The console of vmrun-dos: the keyboard is standard input, the screen
// standard output, both through the streams of &input and &output, so that
// keys and lines read by the program come from one buffer and echoes stay in
// order with what write puts out.
//
// When standard input is a terminal it is read in raw mode (input_mode.h);
// otherwise its bytes are read as they come, and at its end every read gives
// the MS-DOS end-of-file character. Once &input is closed there are no more
// keys; once &output is closed, screen output is dropped.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr uint8_t END_OF_FILE_KEY = 26;

// The next key, waiting for one; with `echo` it is also written to the
// screen.
uint8_t console_read_key(bool echo);

// Whether a key can be read without waiting; it stays waiting.
bool console_key_waiting();

// Writes n bytes to the screen.
void console_write(const char* bytes, size_t n);
