// The run-time error numbers and their messages.
#pragma once

#include "runtime/descriptor.h"

// The message of error `number` (its magnitude is looked up), or nullptr when
// the number has no entry.
const char* error_message(int number);

// The message as a static string in the arena (the empty string for a number
// without an entry), for &errortext.
Descriptor error_text_of(int number);

// Makes the arena copies of the messages; part of static-data set-up.
void init_error_texts();
