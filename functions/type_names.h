// The type names that `type` returns, as strings in static data (nothing is
// allocated in the regions when a program asks for one).
#pragma once

#include "runtime/descriptor.h"

// The name of the type of value v, or, for a record, the name of its record
// constructor. A descriptor of no value type is an internal error.
Descriptor type_name_of(Descriptor v);
