/*
 * Puts a new element into a set's hash chain, ahead of what the link held.
 */
#include "runtime/sets.h"

#include "runtime/blocks.h"

Addr insert_set_elem(Addr set, Addr link, Addr elem) {
  ++arena_at<SetBlock>(set)->size;
  const Descriptor at = load_desc(link);
  if (!is_null(at)) arena_at<SetElemBlock>(elem)->next = at;
  store_desc(link, block_desc(TAG_SET_ELEM, elem));
  return elem;
}
