// Shared list routines: finding an element among the element blocks and
// copying a section of a list.
//
// A list is a ListBlock whose element blocks form a chain from `head` to
// `tail`; each element block is a circular buffer whose element k lies in
// slot (first + k) mod slot_count. Empty element blocks may stand at either
// end of the chain.
#pragma once

#include <cstdint>

#include "operators/construction.h"  // LIST_MIN_SLOTS
#include "runtime/descriptor.h"

// The address of slot `slot` of the element block at `elem`.
Addr list_slot_address(Addr elem, uint32_t slot);

// The elements of the element block at `elem` that can be reached: its
// `used`, but never more than its slots (a block that icode forged may claim
// more, or have no slots at all).
uint32_t block_elements(Addr elem);
// The slot of element k (k < block_elements) of the element block at `elem`.
uint32_t element_slot(Addr elem, uint32_t k);

// A variable designating element p (1 <= p <= size) of the list at `list`.
// Walks element blocks, not elements.
Descriptor list_element_var(Addr list, uint32_t p);

// Copies elements i to j - 1 (1 <= i <= j <= size + 1) of the list in *list
// into a new list of one element block (at least LIST_MIN_SLOTS slots) and
// stores it in *result. *list and *result must be cells the collector sees
// (they may be the same cell), because the reservation may collect. RC_OK,
// or RC_ERROR with the storage error recorded.
int copy_list_section(Descriptor* list, Descriptor* result, uint32_t i, uint32_t j);
