// The list functions: list, push, put, get, pop and pull. Lists are
// double-ended queues held in a chain of element blocks, each a circular
// buffer; push and get work at the head block, put and pull at the tail.
#include <algorithm>
#include <cstddef>

#include "functions/builtins.h"
#include "interp/errors.h"
#include "operators/routine_args.h"
#include "runtime/blocks.h"
#include "runtime/defaults.h"
#include "runtime/lists.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"

using namespace ops;

namespace {
enum class End { HEAD, TAIL };

ListBlock* list_at(Addr args) { return arena_at<ListBlock>(slot(args, 1).val); }
ListElemBlock* elem_at(Descriptor d) { return arena_at<ListElemBlock>(d.val); }

bool is_list_argument(Addr args) {
  if (slot(args, 1).tag == TAG_LIST) return true;
  error_with_slot(108, args, 1);
  return false;
}

// The error record of the machine, which a failed reservation overwrites.
struct ErrorRecord {
  int16_t number = vm.error_number;
  Descriptor text = vm.error_text, offender = vm.error_offender;
  void restore() const {
    vm.error_number = number;
    vm.error_text = text;
    vm.error_offender = offender;
  }
};

// Adds a new element block at `end` of the list in slot 1: half the list's
// size, at least LIST_MIN_SLOTS slots, and smaller (down to that minimum)
// when the block region cannot hold it. A smaller block that fits is no
// error, so the error that the larger one recorded is forgotten.
bool grow(Addr args, End end) {
  const ErrorRecord before;
  uint32_t n = std::max(list_at(args)->size / 2, LIST_MIN_SLOTS);
  bool retried = false;
  while (reserve_block_space(sizeof(ListElemBlock) + 8 * n) == RC_ERROR) {
    n /= 4;
    if (n < LIST_MIN_SLOTS) {
      run_error(0, nullptr);
      return false;
    }
    retried = true;
  }
  if (retried) before.restore();
  const Addr block = new_list_elem(n, 0, 0);
  const Descriptor fresh = block_desc(TAG_LIST_ELEM, block);
  ListBlock* list = list_at(args);
  Descriptor& outer = end == End::HEAD ? list->head : list->tail;
  if (outer.tag == TAG_LIST_ELEM) {
    if (end == End::HEAD) {
      elem_at(outer)->prev = fresh;
      elem_at(fresh)->next = outer;
    } else {
      elem_at(outer)->next = fresh;
      elem_at(fresh)->prev = outer;
    }
  } else {
    list->head = list->tail = fresh;  // a list without element blocks
  }
  outer = fresh;
  return true;
}

bool is_full(Descriptor block) {
  return block.tag != TAG_LIST_ELEM || elem_at(block)->used >= elem_at(block)->slot_count;
}

// push and put: slot 1 the list, slot 2 the new element.
int add_element(Addr args, End end) {
  if (!is_list_argument(args)) return SIG_FAIL;
  const Descriptor outer = end == End::HEAD ? list_at(args)->head : list_at(args)->tail;
  if (is_full(outer) && !grow(args, end)) return SIG_FAIL;
  ListBlock* list = list_at(args);
  const Descriptor block = end == End::HEAD ? list->head : list->tail;
  ListElemBlock* e = elem_at(block);
  // The slot before the first element, or the one after the last.
  const uint32_t k =
      end == End::HEAD ? (e->first + e->slot_count - 1) % e->slot_count : element_slot(block.val, e->used);
  if (end == End::HEAD) e->first = k;
  store_desc(list_slot_address(block.val, k), slot(args, 2));
  ++e->used;
  ++list->size;
  set_slot(args, 0, slot(args, 1));
  return SIG_RESULT;
}

// get, pop and pull: the element at `end`, removed. An empty block at that
// end (left by the previous removal) is unlinked first.
int remove_element(Addr args, End end) {
  if (!is_list_argument(args)) return SIG_FAIL;
  ListBlock* list = list_at(args);
  if (list->size == 0) return SIG_FAIL;
  Descriptor block = end == End::HEAD ? list->head : list->tail;
  if (block.tag != TAG_LIST_ELEM) return SIG_FAIL;  // only a forged list lacks the block
  if (block_elements(block.val) == 0) {
    const Descriptor neighbour = end == End::HEAD ? elem_at(block)->next : elem_at(block)->prev;
    if (neighbour.tag != TAG_LIST_ELEM || block_elements(neighbour.val) == 0) return SIG_FAIL;
    if (end == End::HEAD) {
      block = elem_at(block)->next;
      list->head = block;
      elem_at(block)->prev = null_desc();
    } else {
      block = elem_at(block)->prev;
      list->tail = block;
      elem_at(block)->next = null_desc();
    }
  }
  ListElemBlock* e = elem_at(block);
  const uint32_t k = element_slot(block.val, end == End::HEAD ? 0 : e->used - 1);
  if (end == End::HEAD) e->first = k + 1 == e->slot_count ? 0 : k + 1;
  --e->used;
  --list->size;
  set_slot(args, 0, load_desc(list_slot_address(block.val, k)));
  return SIG_RESULT;
}
}  // namespace

// list(i, x): i copies of x in one element block of at least LIST_MIN_SLOTS.
int fn_list(Addr args) {
  int32_t count = 0;
  if (default_long(slot_cell(args, 1), &count, 0) == RC_ERROR) {
    run_error(0, nullptr);
    return SIG_FAIL;
  }
  if (count < 0) return error_with_slot(205, args, 1);
  const uint32_t n = std::max(static_cast<uint32_t>(count), LIST_MIN_SLOTS);
  if (!reserve_blocks(sizeof(ListBlock) + sizeof(ListElemBlock) + 8ull * n)) return SIG_FAIL;
  const Addr list = new_list(static_cast<uint32_t>(count));
  const Addr block = new_list_elem(n, 0, static_cast<uint32_t>(count));
  auto* header = arena_at<ListBlock>(list);
  header->head = header->tail = block_desc(TAG_LIST_ELEM, block);
  const Descriptor x = slot(args, 2);
  for (uint32_t k = 0; k < static_cast<uint32_t>(count); ++k) store_desc(list_slot_address(block, k), x);
  set_slot(args, 0, block_desc(TAG_LIST, list));
  return SIG_RESULT;
}

int fn_push(Addr args) { return add_element(args, End::HEAD); }

int fn_put(Addr args) { return add_element(args, End::TAIL); }

int fn_get(Addr args) { return remove_element(args, End::HEAD); }

int fn_pop(Addr args) { return remove_element(args, End::HEAD); }

int fn_pull(Addr args) { return remove_element(args, End::TAIL); }
