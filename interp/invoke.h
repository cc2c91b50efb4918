// Invocation: calling procedures, built-in functions and record
// constructors, selecting an argument by integer, and looking procedures up
// by name.
#pragma once

#include <cstdint>

#include "runtime/descriptor.h"

// The call instruction's work for n arguments on the stack (the callee below
// them). Returns one of the INVOKE_ results; for INVOKE_BUILTIN and
// INVOKE_BUILTIN_COUNTED *args and *count receive the argument array and its
// final count.
int invoke_value(int32_t n, Addr* args, int* count);

// string_to_procedure: the procedure named by the string *d for `arity`
// arguments, searched among the globals first and then the built-in names.
// TC_PROC with *d replaced by its descriptor, or CV_FAILED.
int string_to_procedure(Descriptor* d, int arity);
