// The table behind the loop's checks of fused-code marks: one byte for every
// 32-bit address, so that a check is one load at the table plus the address,
// with no bounds test. It is a reservation of 4 GiB of host address space
// that reads as zero everywhere and costs memory only where written: only the
// pages that shadow the code area are writable.
#pragma once

#include <cstdint>

#include "runtime/arena.h"

// The byte of address 0 (every Addr indexes the table). Null until
// fused_mark_table_init.
extern uint8_t* fused_mark_table;

// Reserves the table, once. A host that refuses ends the program with a
// system error.
void fused_mark_table_init();

// Makes the bytes of [from, from + size) writable (with the rest of their
// pages) and zero, and returns the memory of the part opened before to the
// host: that part reads as zero again.
void fused_mark_table_open(Addr from, uint32_t size);
