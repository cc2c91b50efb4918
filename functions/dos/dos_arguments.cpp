#include "functions/dos/dos_arguments.h"

#include "functions/dos/real_memory.h"
#include "functions/function_support.h"
#include "runtime/blocks.h"
#include "runtime/lists.h"

namespace {
// An element chain never holds more blocks than this (the block region is at
// most 65535 bytes); a longer walk is a chain out of shape that loops.
constexpr uint32_t MAX_CHAIN_BLOCKS = 65536;
}  // namespace

bool list_words(Addr list, uint32_t n, uint16_t* words) {
  uint32_t filled = 0;
  Descriptor block = arena_at<ListBlock>(list)->head;
  for (uint32_t steps = 0; filled < n && block.tag == TAG_LIST_ELEM && steps < MAX_CHAIN_BLOCKS; ++steps) {
    const auto* e = arena_at<ListElemBlock>(block.val);
    const uint32_t slots = e->slot_count, first = e->first, used = e->used;
    for (uint32_t k = 0; k < used && filled < n && slots > 0; ++k) {
      const Descriptor element = load_desc(list_slot_address(block.val, (first + k) % slots));
      if (!is_integer(element)) {
        run_error(101, &element);
        return false;
      }
      words[filled++] = static_cast<uint16_t>(element.val);
    }
    block = e->next;
  }
  if (filled < n) {  // a list whose chain holds fewer elements than its size
    const Descriptor missing = null_desc();
    run_error(101, &missing);
    return false;
  }
  return true;
}

bool address_argument(Addr args, int i, Addr* linear) {
  const Descriptor a = slot(args, i);
  if (is_integer(a)) {
    *linear = linear_address(int_val(a));
    return true;
  }
  if (a.tag != TAG_LIST) {
    raise_on_slot(101, args, i);
    return false;
  }
  if (arena_at<ListBlock>(a.val)->size != 2) {
    raise_on_slot(205, args, i);
    return false;
  }
  uint16_t segment_offset[2];
  if (!list_words(a.val, 2, segment_offset)) return false;
  *linear = linear_address(segment_offset[0], segment_offset[1]);
  return true;
}
