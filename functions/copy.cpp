// copy(x): structures are copied one level deep (their elements are shared
// with the original); every other value is returned as it is.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "functions/builtins.h"
#include "functions/function_support.h"
#include "runtime/lists.h"
#include "runtime/regions.h"

namespace {
// A new block holding the bytes of the block at `old`.
Addr copy_block(Addr old, uint32_t size, uint32_t kind) {
  const Addr b = new_block(size, kind);
  arena_move(b, old, size);
  return b;
}

// Replaces every element of every bucket chain of the table or set header
// at `header` (a fresh copy that still links the old elements) by a copy,
// keeping the chain order.
void copy_chains(Addr header, uint32_t buckets_offset, uint32_t elem_size, uint32_t elem_kind) {
  const uint32_t elem_tag = pointer_tag(elem_kind);
  for (uint32_t k = 0; k < BUCKET_COUNT; ++k) {
    Addr link = header + buckets_offset + 8 * k;
    for (Descriptor e = load_desc(link); e.tag == elem_tag; e = load_desc(link)) {
      const Addr copy = copy_block(e.val, elem_size, elem_kind);
      store_desc(link, block_desc(elem_tag, copy));
      link = copy + offsetof(TableElemBlock, next);
    }
  }
}

// A table or set: reserve for the header and `elem_size` bytes per element,
// then copy the header and every element.
template <class Header, class Elem>
int copy_hashed(Addr args, uint32_t kind, uint32_t elem_kind) {
  static_assert(offsetof(Elem, next) == offsetof(TableElemBlock, next));
  const uint64_t n = arena_at<Header>(slot(args, 1).val)->size;
  const uint64_t bytes = std::min<uint64_t>(sizeof(Elem) * n + sizeof(Header), UINT32_MAX);
  if (reserve_block_space(static_cast<uint32_t>(bytes)) == RC_ERROR) return raise_recorded();
  const Descriptor x = slot(args, 1);
  const Addr header = copy_block(x.val, sizeof(Header), kind);
  copy_chains(header, offsetof(Header, buckets), sizeof(Elem), elem_kind);
  return result(args, block_desc(x.tag, header));
}

int copy_record(Addr args) {
  const uint32_t size = arena_at<RecordBlock>(slot(args, 1).val)->size;
  if (reserve_block_space(size) == RC_ERROR) return raise_recorded();
  const Descriptor x = slot(args, 1);
  return result(args, block_desc(TAG_RECORD, copy_block(x.val, size, TC_RECORD)));
}

int copy_list(Addr args) {
  const uint32_t n = arena_at<ListBlock>(slot(args, 1).val)->size;
  auto* list = arena_at<Descriptor>(arg_slot(args, 1));
  auto* result_slot = arena_at<Descriptor>(arg_slot(args, 0));
  if (copy_list_section(list, result_slot, 1, n + 1) == RC_ERROR) return raise_recorded();
  return SIG_RESULT;
}
}  // namespace

int fn_copy(Addr args) {
  const Descriptor x = slot(args, 1);
  if (is_string(x)) return result(args, x);
  switch (x.tag) {
    case TAG_NULL:
    case TAG_INTEGER:
    case TAG_REAL:
    case TAG_CSET:
    case TAG_FILE:
    case TAG_PROC:
    case TAG_COEXPR:
    case TAG_EXTERNAL:
      return result(args, x);
    case TAG_LIST:
      return copy_list(args);
    case TAG_TABLE:
      return copy_hashed<TableBlock, TableElemBlock>(args, TC_TABLE, TC_TABLE_ELEM);
    case TAG_SET:
      return copy_hashed<SetBlock, SetElemBlock>(args, TC_SET, TC_SET_ELEM);
    case TAG_RECORD:
      return copy_record(args);
    default:
      system_error("copy: illegal datatype.");
  }
}
