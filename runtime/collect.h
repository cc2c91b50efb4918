// The garbage collector.
#pragma once

#include "runtime/arena.h"

// Runs a full collection and counts it. `request` says who asked
// (GC_REQUEST_*); it does not change what is done. Does nothing but count
// while no interpreter stack is in use yet.
void collect_garbage(int request);

// The collector stress mode (NOLTGCSTRESS=1): every reservation first runs a
// collection that no counter sees, and the storage invariants are checked
// after every collection.
extern bool gc_stress_mode;
void collect_for_stress();

// Makes sure the collector's work stack can hold the work of the current
// regions and co-expressions, so that a collection allocates nothing; called
// whenever either grows.
void reserve_collector_work();

// Called for every co-expression block the collector frees, before its piece
// goes back to the heap, to release what the block holds outside the arena.
extern void (*coexpr_release_hook)(Addr block);
