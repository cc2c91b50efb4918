// How the keyboard functions of vmrun-dos set up standard input, and putting
// it back.
//
// A terminal is put into raw mode: keys arrive one at a time, unechoed and
// untranslated (Enter is 13, as on MS-DOS). Control-C and Control-\ still end
// the program; the suspend character is switched off, so that the program
// never stops with the terminal left raw. The terminal goes raw at the first
// keyboard read and stays so until the program ends; every end of the
// program, and the ending signals a user can send from the keyboard or a
// hang-up, put the settings back as they were.
#pragma once

// Makes the terminal on `fd` raw, once; a later call does nothing.
void input_enter_raw(int fd);
// Whether the terminal has been made raw and not yet restored.
bool input_is_raw();

// Marks a short stretch in which `fd` is switched to non-blocking reads
// (`previous_flags` are its file status flags before), so that an end in
// between puts them back too. End it with input_end_nonblocking.
void input_begin_nonblocking(int fd, int previous_flags);
void input_end_nonblocking();

// Puts back the terminal settings and the file status flags changed above.
// Async-signal-safe; does nothing when nothing was changed.
void input_restore();
