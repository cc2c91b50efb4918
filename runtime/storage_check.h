// A validator of the storage invariants: the block region is a run of
// well-formed blocks ending at `free`; descriptors in blocks point at blocks
// (or, for variables, into them) and at string characters in use; lists,
// tables and sets have consistent chains. Tests call it, and the collector
// stress mode calls it after every collection. A violation is an internal
// error naming what is wrong.
#pragma once

void check_storage();
