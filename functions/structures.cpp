// The set and table functions: set, table, insert, delete and member. Both
// kinds are hash tables of 37 buckets whose chains stay in ascending order
// of hash number, with equal hash numbers in insertion order.
#include <cstddef>

#include "functions/builtins.h"
#include "interp/errors.h"
#include "operators/routine_args.h"
#include "runtime/blocks.h"
#include "runtime/compare.h"
#include "runtime/hashing.h"
#include "runtime/lists.h"
#include "runtime/regions.h"
#include "runtime/sets.h"

using namespace ops;

namespace {
bool is_set_or_table(Addr args) {
  const uint32_t tag = slot(args, 1).tag;
  if (tag == TAG_SET || tag == TAG_TABLE) return true;
  error_with_slot(122, args, 1);
  return false;
}

// Where x (slot 2) is or would go in the set or table in slot 1.
struct Place {
  Addr link;  // the chain link that leads to it
  int found;
  int32_t hash;
};

Place locate(Addr args) {
  const Descriptor structure = slot(args, 1), x = slot(args, 2);
  Place p{0, 0, hash_value(x)};
  p.link = structure.tag == TAG_SET ? locate_set_member(structure, x, p.hash, &p.found)
                                    : locate_table_key(structure, x, p.hash, &p.found);
  return p;
}

// Adds the list element v to the set at `set` unless an equal member is there.
void add_member(Descriptor set, Descriptor v) {
  const int32_t h = hash_value(v);
  int found = 0;
  const Addr link = locate_set_member(set, v, h, &found);
  if (!found) insert_set_elem(set.val, link, new_set_elem(v, h));
}
}  // namespace

// set(L): a set of the distinct elements of the list L, inserted in list
// order; empty for the null value.
int fn_set(Addr args) {
  const Descriptor l = slot(args, 1);
  if (!is_null(l) && l.tag != TAG_LIST) return error_with_slot(108, args, 1);
  const uint32_t n = is_null(l) ? 0 : arena_at<ListBlock>(l.val)->size;
  if (!reserve_blocks(sizeof(SetBlock) + uint64_t{sizeof(SetElemBlock)} * n)) return SIG_FAIL;
  const Descriptor set = block_desc(TAG_SET, new_set());
  set_slot(args, 0, set);
  if (n == 0) return SIG_RESULT;
  for (Descriptor d = arena_at<ListBlock>(slot(args, 1).val)->head; d.tag == TAG_LIST_ELEM;
       d = arena_at<ListElemBlock>(d.val)->next) {
    for (uint32_t k = 0; k < block_elements(d.val); ++k)
      add_member(set, load_desc(list_slot_address(d.val, element_slot(d.val, k))));
  }
  return SIG_RESULT;
}

// table(x): a new empty table whose default value is x.
int fn_table(Addr args) {
  if (!reserve_blocks(sizeof(TableBlock))) return SIG_FAIL;
  set_slot(args, 0, block_desc(TAG_TABLE, new_table(slot(args, 1))));
  return SIG_RESULT;
}

// insert(X, x, y): x added to the set X, or key x mapped to y in the table X.
int fn_insert(Addr args) {
  if (!is_set_or_table(args)) return SIG_FAIL;
  const bool is_set = slot(args, 1).tag == TAG_SET;
  if (!reserve_blocks(is_set ? sizeof(SetElemBlock) : sizeof(TableElemBlock))) return SIG_FAIL;
  const Place p = locate(args);
  const Descriptor x = slot(args, 2), y = slot(args, 3);
  if (is_set) {
    if (!p.found) insert_set_elem(slot(args, 1).val, p.link, new_set_elem(x, p.hash));
  } else if (p.found) {
    arena_at<TableElemBlock>(load_desc(p.link).val)->value = y;
  } else {
    ++arena_at<TableBlock>(slot(args, 1).val)->size;
    const Addr elem = new_table_elem();
    auto* e = arena_at<TableElemBlock>(elem);
    e->next = load_desc(p.link);
    store_desc(p.link, block_desc(TAG_TABLE_ELEM, elem));
    e->hash = p.hash;
    e->key = x;
    e->value = y;
  }
  set_slot(args, 0, slot(args, 1));
  return SIG_RESULT;
}

// delete(X, x): X without the member or key x.
int fn_delete(Addr args) {
  if (!is_set_or_table(args)) return SIG_FAIL;
  const Place p = locate(args);
  if (p.found) {
    // Set and table elements keep their chain link at the same offset.
    static_assert(offsetof(SetElemBlock, next) == offsetof(TableElemBlock, next));
    store_desc(p.link, load_desc(load_desc(p.link).val + offsetof(TableElemBlock, next)));
    static_assert(offsetof(SetBlock, size) == offsetof(TableBlock, size));
    const Addr size = slot(args, 1).val + offsetof(SetBlock, size);
    store32(size, load32(size) - 1);
  }
  set_slot(args, 0, slot(args, 1));
  return SIG_RESULT;
}

// member(X, x): x when it is a member (a key) of X; fails otherwise.
int fn_member(Addr args) {
  if (!is_set_or_table(args)) return SIG_FAIL;
  if (!locate(args).found) return SIG_FAIL;
  set_slot(args, 0, slot(args, 2));
  return SIG_RESULT;
}
