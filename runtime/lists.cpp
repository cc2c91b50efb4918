#include "runtime/lists.h"

#include <algorithm>
#include <cstddef>

#include "runtime/blocks.h"
#include "runtime/regions.h"

Addr list_slot_address(Addr elem, uint32_t slot) { return elem + offsetof(ListElemBlock, slots) + 8 * slot; }

Descriptor list_element_var(Addr list, uint32_t p) {
  uint32_t before = 0;  // elements in the blocks already passed
  Descriptor d = arena_at<ListBlock>(list)->head;
  while (d.tag == TAG_LIST_ELEM) {
    const auto* e = arena_at<ListElemBlock>(d.val);
    if (before + e->used >= p) {
      const uint32_t slot = (e->first + (p - before - 1)) % e->slot_count;
      return var_desc(list_slot_address(d.val, slot), list_slot_offset(slot));
    }
    before += e->used;
    d = e->next;
  }
  return null_desc();  // beyond the elements: a list out of shape
}

int copy_list_section(Descriptor* list, Descriptor* result, uint32_t i, uint32_t j) {
  const uint32_t n = j - i;
  const uint32_t capacity = std::max(n, LIST_MIN_SLOTS);
  const uint64_t bytes = sizeof(ListBlock) + sizeof(ListElemBlock) + 8ull * capacity;
  if (reserve_block_space(static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX))) == RC_ERROR)
    return RC_ERROR;
  const Addr copy = new_list(n);
  const Addr block = new_list_elem(capacity, 0, n);
  auto* header = arena_at<ListBlock>(copy);
  header->head = header->tail = block_desc(TAG_LIST_ELEM, block);

  // Find element i: skip whole blocks, then copy circularly within each
  // source block, moving on when its elements are used up.
  Descriptor source = arena_at<ListBlock>(list->val)->head;
  uint32_t skip = i - 1;
  while (source.tag == TAG_LIST_ELEM && skip >= arena_at<ListElemBlock>(source.val)->used) {
    skip -= arena_at<ListElemBlock>(source.val)->used;
    source = arena_at<ListElemBlock>(source.val)->next;
  }
  uint32_t k = skip;  // index of the next element within the source block
  for (uint32_t copied = 0; copied < n && source.tag == TAG_LIST_ELEM;) {
    const auto* e = arena_at<ListElemBlock>(source.val);
    if (k >= e->used) {
      source = e->next;
      k = 0;
      continue;
    }
    const Descriptor v = load_desc(list_slot_address(source.val, (e->first + k) % e->slot_count));
    store_desc(list_slot_address(block, copied), v);
    ++copied;
    ++k;
  }
  *result = block_desc(TAG_LIST, copy);
  return RC_OK;
}
