/*
 * Finds and copies list elements by walking the chain of element blocks from the head. Both
 * routines pass over blocks by their count of reachable elements, then turn an index within a
 * block into a physical slot, so a wrapped buffer is still read in order. The copy reserves its
 * storage before it reads any source address.
 */
#include "runtime/lists.h"

#include <algorithm>
#include <cstddef>

#include "runtime/blocks.h"
#include "runtime/regions.h"

Addr list_slot_address(Addr elem, uint32_t slot) { return elem + offsetof(ListElemBlock, slots) + 8 * slot; }

uint32_t block_elements(Addr elem) {
  const auto* e = arena_at<ListElemBlock>(elem);
  return std::min(e->used, e->slot_count);
}

uint32_t element_slot(Addr elem, uint32_t k) {
  const auto* e = arena_at<ListElemBlock>(elem);
  return (e->first + k) % e->slot_count;
}

Descriptor list_element_var(Addr list, uint32_t p) {
  uint32_t before = 0;  // elements in the blocks already passed
  Descriptor d = arena_at<ListBlock>(list)->head;
  while (d.tag == TAG_LIST_ELEM) {
    const uint32_t n = block_elements(d.val);
    // With blocks of 3 and 4 elements and p = 5, the first gives 0 + 3 < 5; the second gives 3 + 4
    // >= 5, so k = 5 - 3 - 1 = 1.
    if (before + n >= p) {
      const uint32_t slot = element_slot(d.val, p - before - 1);
      return var_desc(list_slot_address(d.val, slot), list_slot_offset(slot));
    }
    before += n;
    d = arena_at<ListElemBlock>(d.val)->next;
  }
  return null_desc();  // beyond the elements: a list out of shape
}

int copy_list_section(Descriptor* list, Descriptor* result, uint32_t i, uint32_t j) {
  const uint32_t n = j - i;
  const uint32_t capacity = std::max(n, LIST_MIN_SLOTS);
  const uint64_t bytes = sizeof(ListBlock) + sizeof(ListElemBlock) + 8ull * capacity;
  // One reservation covers both new blocks. The clamp keeps a 64-bit total from being truncated to
  // a small request.
  if (reserve_block_space(static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX))) == RC_ERROR) return RC_ERROR;
  const Addr copy = new_list(n);
  const Addr block = new_list_elem(capacity, 0, n);
  auto* header = arena_at<ListBlock>(copy);
  header->head = header->tail = block_desc(TAG_LIST_ELEM, block);

  // Find element i: skip whole blocks, then copy circularly within each
  // source block, moving on when its elements are used up.
  Descriptor source = arena_at<ListBlock>(list->val)->head;
  uint32_t skip = i - 1;
  // Equality also moves on, since element i then starts the next block; empty blocks are passed
  // the same way.
  while (source.tag == TAG_LIST_ELEM && skip >= block_elements(source.val)) {
    skip -= block_elements(source.val);
    source = arena_at<ListElemBlock>(source.val)->next;
  }
  uint32_t k = skip;  // index of the next element within the source block
  for (uint32_t copied = 0; copied < n && source.tag == TAG_LIST_ELEM;) {
    if (k >= block_elements(source.val)) {
      source = arena_at<ListElemBlock>(source.val)->next;
      k = 0;
      continue;
    }
    const Descriptor v = load_desc(list_slot_address(source.val, element_slot(source.val, k)));
    store_desc(list_slot_address(block, copied), v);
    ++copied;
    ++k;
  }
  *result = block_desc(TAG_LIST, copy);
  return RC_OK;
}
