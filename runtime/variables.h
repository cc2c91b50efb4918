// Dereferencing and assignment through plain and trapped variables.
#pragma once

#include "runtime/descriptor.h"
#include "runtime/status.h"

// Replaces the variable *d by the value it designates: RC_OK, or RC_ERROR
// with the error recorded. *d must be a variable.
int deref(Descriptor* d);

// Stores `value` through the variable `var`: RC_OK, RC_FAIL (a keyword
// rejected the value) or RC_ERROR (error recorded).
int doasgn(Descriptor var, Descriptor value);
