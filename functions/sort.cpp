// sort(x, i): a new list of the elements of a list or set, or of the entries
// of a table, in the order of anycmp.
//
// The shell sort is not stable, so the order in which entries are gathered
// decides the order of ties: tables and sets are gathered bucket by bucket,
// 0 to 36, each chain from its head (ascending hash number, then insertion
// order). The result's elements lie in one element block of at least
// LIST_MIN_SLOTS slots.
//
// Tables give, by mode i: 1 and 2, a list of [key, value] lists ordered by
// key or by value; 3 and 4, keys and values alternating, each key followed by
// its value, ordered by key or by value.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "functions/builtins.h"
#include "functions/function_support.h"
#include "operators/construction.h"
#include "runtime/defaults.h"
#include "runtime/lists.h"
#include "runtime/ordering.h"
#include "runtime/regions.h"
#include "runtime/shell_sort.h"

namespace {
constexpr uint32_t SLOTS_OFFSET = offsetof(ListElemBlock, slots);

// Comparison routines handed to the shell sort; each gets the addresses of
// two entries. Two integers (anycmp's order for them) are compared here.
int cmp_descriptors(Addr a, Addr b) {
  const Descriptor x = load_desc(a), y = load_desc(b);
  if (x.tag == TAG_INTEGER && y.tag == TAG_INTEGER) return (int_val(x) > int_val(y)) - (int_val(x) < int_val(y));
  return anycmp(x, y);
}
// The same as a function object, so that the sort's loop inlines it.
constexpr auto descriptor_order = [](Addr a, Addr b) { return cmp_descriptors(a, b); };

// Element k of a [key, value] list made by this file (one block, first 0).
Descriptor pair_element(Addr pair_desc, uint32_t k) {
  const Addr pair = load_desc(pair_desc).val;
  return load_desc(arena_at<ListBlock>(pair)->head.val + SLOTS_OFFSET + 8 * k);
}
int cmp_pair_keys(Addr a, Addr b) { return anycmp(pair_element(a, 0), pair_element(b, 0)); }
int cmp_pair_values(Addr a, Addr b) { return anycmp(pair_element(a, 1), pair_element(b, 1)); }
int cmp_first_of_two(Addr a, Addr b) { return anycmp(load_desc(a), load_desc(b)); }
int cmp_second_of_two(Addr a, Addr b) { return anycmp(load_desc(a + 8), load_desc(b + 8)); }

// A list of `used` elements in one new element block of `slots` slots;
// returns the address of the block's first slot.
Addr new_single_block_list(uint32_t used, uint32_t slots, Descriptor* list) {
  const Addr l = new_list(used);
  const Descriptor elem = block_desc(TAG_LIST_ELEM, new_list_elem(slots, 0, used));
  arena_at<ListBlock>(l)->head = elem;
  arena_at<ListBlock>(l)->tail = elem;
  *list = block_desc(TAG_LIST, l);
  return elem.val + SLOTS_OFFSET;
}

// Calls visit(element address) for the elements of the table or set at
// `header`, in gathering order, and for no more than its size says it has
// (the room reserved for them).
template <class Visit>
void gather(Addr header, uint32_t buckets_offset, uint32_t elem_tag, Visit visit) {
  uint32_t left = load32(header + offsetof(SetBlock, size));
  for (uint32_t k = 0; k < BUCKET_COUNT; ++k)
    for (Descriptor e = load_desc(header + buckets_offset + 8 * k); e.tag == elem_tag && left > 0;
         e = load_desc(e.val + offsetof(TableElemBlock, next)), --left)
      visit(e.val);
}

// Reserves `bytes` of block space, clamped so that an absurd size simply
// fails to fit. False after a raised storage error.
bool reserve_blocks(uint64_t bytes) {
  if (reserve_block_space(static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX))) == RC_OK) return true;
  raise_recorded();
  return false;
}

// Sorts n entries at first_slot when every one is an integer, and says
// whether it did. Equal integers are the same value, so the order of ties
// cannot show, and any sorting algorithm gives the shell sort's result.
bool sort_integers(Addr first_slot, uint32_t n) {
  static std::vector<int32_t> values;
  values.clear();
  for (uint32_t k = 0; k < n; ++k) {
    const Descriptor d = load_desc(first_slot + 8 * k);
    if (d.tag != TAG_INTEGER) return false;
    values.push_back(int_val(d));
  }
  std::sort(values.begin(), values.end());
  for (uint32_t k = 0; k < n; ++k) store_desc(first_slot + 8 * k, int_desc(values[k]));
  return true;
}

int sort_list(Addr args) {
  const uint32_t n = arena_at<ListBlock>(slot(args, 1).val)->size;
  auto* source = arena_at<Descriptor>(arg_slot(args, 1));
  auto* sorted = arena_at<Descriptor>(arg_slot(args, 0));
  if (copy_list_section(source, sorted, 1, n + 1) == RC_ERROR) return raise_recorded();
  const Addr first_slot = arena_at<ListBlock>(slot(args, 0).val)->head.val + SLOTS_OFFSET;
  if (!sort_integers(first_slot, n)) shell_sort(first_slot, n, 8, descriptor_order);
  return SIG_RESULT;
}

int sort_set(Addr args) {
  const uint32_t n = arena_at<SetBlock>(slot(args, 1).val)->size;
  const uint64_t slots = std::max(n, LIST_MIN_SLOTS);
  if (!reserve_blocks(8 * slots + 68)) return SIG_FAIL;
  Descriptor list;
  const Addr first_slot = new_single_block_list(n, static_cast<uint32_t>(slots), &list);
  Addr next = first_slot;
  gather(slot(args, 1).val, offsetof(SetBlock, buckets), TAG_SET_ELEM, [&](Addr e) {
    store_desc(next, arena_at<SetElemBlock>(e)->member);
    next += 8;
  });
  shell_sort(first_slot, n, 8, descriptor_order);
  return result(args, list);
}

// Modes 1 and 2: [key, value] lists.
int sort_table_pairs(Addr args, int mode) {
  const uint32_t n = arena_at<TableBlock>(slot(args, 1).val)->size;
  const uint64_t slots = std::max(n, LIST_MIN_SLOTS);
  if (!reserve_blocks(92 * slots + 68)) return SIG_FAIL;
  Descriptor list;
  const Addr first_slot = new_single_block_list(n, static_cast<uint32_t>(slots), &list);
  Addr next = first_slot;
  gather(slot(args, 1).val, offsetof(TableBlock, buckets), TAG_TABLE_ELEM, [&](Addr e) {
    Descriptor pair;
    const Addr pair_slots = new_single_block_list(2, 2, &pair);
    store_desc(pair_slots, arena_at<TableElemBlock>(e)->key);
    store_desc(pair_slots + 8, arena_at<TableElemBlock>(e)->value);
    store_desc(next, pair);
    next += 8;
  });
  shell_sort(first_slot, n, 8, mode == 1 ? cmp_pair_keys : cmp_pair_values);
  return result(args, list);
}

// Modes 3 and 4: keys and values alternating.
int sort_table_flat(Addr args, int mode) {
  const uint32_t n = arena_at<TableBlock>(slot(args, 1).val)->size;
  const uint64_t slots = std::max<uint64_t>(2 * uint64_t{n}, LIST_MIN_SLOTS);
  if (!reserve_blocks(8 * slots + 60)) return SIG_FAIL;
  Descriptor list;
  const Addr first_slot = new_single_block_list(2 * n, static_cast<uint32_t>(slots), &list);
  Addr next = first_slot;
  gather(slot(args, 1).val, offsetof(TableBlock, buckets), TAG_TABLE_ELEM, [&](Addr e) {
    store_desc(next, arena_at<TableElemBlock>(e)->key);
    store_desc(next + 8, arena_at<TableElemBlock>(e)->value);
    next += 16;
  });
  shell_sort(first_slot, n, 16, mode == 3 ? cmp_first_of_two : cmp_second_of_two);
  return result(args, list);
}

int sort_table(Addr args) {
  Descriptor mode = slot(args, 2);
  if (default_integer(&mode, 1) == RC_ERROR) return raise_recorded();
  set_slot(args, 2, mode);
  const int32_t i = int_val(mode);
  if (i < 1 || i > 4) return raise_on_slot(205, args, 2);
  return i <= 2 ? sort_table_pairs(args, i) : sort_table_flat(args, i);
}
}  // namespace

int fn_sort(Addr args) {
  switch (slot(args, 1).tag) {
    case TAG_LIST: return sort_list(args);
    case TAG_SET: return sort_set(args);
    case TAG_TABLE: return sort_table(args);
    default: return raise_on_slot(115, args, 1);
  }
}
