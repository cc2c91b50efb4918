// The garbage collector's entry point.
#pragma once

// Runs a full collection. `request` says who asked (GC_REQUEST_*); it does not
// change what is done.
void collect_garbage(int request);
