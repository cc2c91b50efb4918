// Insertion into the hash chains of a set.
#pragma once

#include "runtime/descriptor.h"

// Adds the new set element `elem` to the set at `set` at the chain position
// `link` (a bucket or `next` descriptor returned by locate_set_member): the
// element takes over what `link` designated and `link` designates the
// element; the set's size grows by 1. Returns elem.
Addr insert_set_elem(Addr set, Addr link, Addr elem);
