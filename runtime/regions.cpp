/*
 * Sets up the storage regions and builds blocks in them. A caller reserves space, which may
 * collect, and the constructors then take it by moving the region's free pointer, so they can fill
 * a block field by field without it moving. Descriptor fields are set or cleared before a
 * constructor returns, because a later collection may scan them. Co-expressions and activator
 * blocks come from the general heap instead, and there the allocation itself may collect.
 */
#include "runtime/regions.h"

#include <cstring>

#include "interp/errors.h"
#include "runtime/collect.h"
#include "runtime/heap.h"
#include "runtime/static_data.h"

namespace {
constexpr uint32_t REGION_MAX = 65535;

Region region_from_heap(uint32_t size) {
  Addr base = size ? heap_alloc(size) : 0;
  // Address 0 means refusal only for a nonzero size; a size of 0 gives an empty region at address
  // 0 without asking the heap.
  if (size && base == 0) startup_error("insufficient memory");
  return Region{base, base, base + size};
}

void fill_null(Addr first, uint32_t count) {
  for (uint32_t i = 0; i < count; ++i) store_desc(first + 8 * i, null_desc());
}

// Reserves n bytes of `r`, collecting once when they are not free.
bool reserve(Region& r, uint32_t n, uint32_t& counter, int request) {
  // Under stress a collection runs even when the space is free, so an address held across a
  // reservation without being a root shows up early.
  if (gc_stress_mode) collect_for_stress();
  if (r.available() >= n) return true;
  ++counter;
  collect_garbage(request);
  // The collection returns no verdict here; what counts is whether enough space is free
  // afterwards.
  return r.available() >= n;
}

Addr heap_block(uint32_t size, bool guarded) {
  Addr b = guarded ? heap_alloc_guarded(size) : heap_alloc(size);
  if (b == 0) {
    // The retry must repeat the same kind of request, guarded or not, since the caller relies on
    // which kind it gets.
    collect_garbage(GC_REQUEST_HEAP);
    b = guarded ? heap_alloc_guarded(size) : heap_alloc(size);
  }
  if (b == 0) record_error(-305, nullptr);
  return b;
}
}  // namespace

Addr init_regions(uint32_t icode_size) {
  const Settings& s = vm.settings;
  // Tested as signed 64-bit values, before the casts to uint32_t below, where a negative setting
  // would turn into a huge size.
  auto too_big = [](int64_t v) { return v < 0 || v > REGION_MAX; };
  if (icode_size > REGION_MAX || too_big(s.str_size) || too_big(s.heap_size) || too_big(s.ql_size))
    startup_error("insufficient memory");
  Region icode = region_from_heap(icode_size);
  vm.string_region = region_from_heap(static_cast<uint32_t>(s.str_size));
  vm.block_region = region_from_heap(static_cast<uint32_t>(s.heap_size));
  vm.qualifier_list = region_from_heap(static_cast<uint32_t>(s.ql_size));
  Addr point = sdata.static_region_point;
  // Base, free end and limit coincide: this region starts with no space at all.
  vm.static_region = Region{point, point, point};
  reserve_collector_work();
  // An empty image still needs an address distinct from every block.
  return icode_size ? icode.base : sdata.static_region_point;
}

int reserve_block_space_slow(uint32_t n) {
  if (reserve(vm.block_region, n, vm.collections_block, GC_REQUEST_BLOCK)) return RC_OK;
  record_error(-307, nullptr);
  return RC_ERROR;
}

int reserve_string_space_slow(uint32_t n) {
  if (reserve(vm.string_region, n, vm.collections_string, GC_REQUEST_STRING)) return RC_OK;
  // One failure has two causes: the flag tells a qualifier list that overflowed during collection
  // from a string region that is really full.
  record_error(vm.qualifier_overflow ? -304 : -306, nullptr);
  return RC_ERROR;
}


// Reached through take_region_space when a caller takes more than is free, which means its
// reservation was absent or too small.
void string_allocation_botch() { system_error("string allocation botch"); }
void block_allocation_botch() { system_error("block allocation botch"); }

Addr new_string_from_host(const void* src, uint32_t n) {
  Addr a = new_string_space(n);
  if (n) std::memcpy(arena_range(a, n), src, n);
  return a;
}


Addr new_real(double x) {
  Addr b = new_block(sizeof(RealBlock), TC_REAL);
  arena_at<RealBlock>(b)->number = x;
  return b;
}

Addr new_cset() {
  Addr b = new_block(sizeof(CsetBlock), TC_CSET);
  auto* c = arena_at<CsetBlock>(b);
  // The bit set starts empty, yet count is -1 and not 0, so it can't be read as the number of
  // members at this point.
  c->count = -1;
  std::memset(c->bits, 0, sizeof c->bits);
  return b;
}

Addr new_file(uint32_t stream, uint32_t status, Descriptor name) {
  Addr b = new_block(sizeof(FileBlock), TC_FILE);
  auto* f = arena_at<FileBlock>(b);
  f->stream = stream;
  f->status = status;
  f->name = name;
  return b;
}

Addr new_record(uint32_t n, Addr constructor) {
  // The size depends on n and is kept in the block: 3 fields add 24 bytes to the header.
  uint32_t size = sizeof(RecordBlock) + 8 * n;
  Addr b = new_block(size, TC_RECORD);
  auto* r = arena_at<RecordBlock>(b);
  r->size = size;
  r->constructor = block_desc(TAG_PROC, constructor);
  fill_null(b + offsetof(RecordBlock, fields), n);
  return b;
}

// Only the header is made. It already claims n elements while head and tail are null, so the
// caller must link in element blocks that hold them.
Addr new_list(uint32_t n) {
  Addr b = new_block(sizeof(ListBlock), TC_LIST);
  auto* l = arena_at<ListBlock>(b);
  l->size = n;
  l->head = null_desc();
  l->tail = null_desc();
  return b;
}

// first and used are stored as given, unchecked against slots; every slot starts null, including
// those that used counts.
Addr new_list_elem(uint32_t slots, uint32_t first, uint32_t used) {
  uint32_t size = sizeof(ListElemBlock) + 8 * slots;
  Addr b = new_block(size, TC_LIST_ELEM);
  auto* e = arena_at<ListElemBlock>(b);
  e->size = size;
  e->slot_count = slots;
  e->first = first;
  e->used = used;
  e->prev = null_desc();
  e->next = null_desc();
  fill_null(b + offsetof(ListElemBlock, slots), slots);
  return b;
}

Addr new_table(Descriptor default_value) {
  Addr b = new_block(sizeof(TableBlock), TC_TABLE);
  auto* t = arena_at<TableBlock>(b);
  t->size = 0;
  t->default_value = default_value;
  fill_null(b + offsetof(TableBlock, buckets), BUCKET_COUNT);
  return b;
}

Addr new_table_elem() {
  Addr b = new_block(sizeof(TableElemBlock), TC_TABLE_ELEM);
  auto* e = arena_at<TableElemBlock>(b);
  e->hash = 0;
  // Clears three adjacent descriptors in one go, starting at next, so it depends on the field
  // order of TableElemBlock.
  fill_null(b + offsetof(TableElemBlock, next), 3);
  return b;
}

Addr new_set() {
  Addr b = new_block(sizeof(SetBlock), TC_SET);
  arena_at<SetBlock>(b)->size = 0;
  fill_null(b + offsetof(SetBlock, buckets), BUCKET_COUNT);
  return b;
}

Addr new_set_elem(Descriptor member, int32_t hash) {
  Addr b = new_block(sizeof(SetElemBlock), TC_SET_ELEM);
  auto* e = arena_at<SetElemBlock>(b);
  e->hash = hash;
  e->next = null_desc();
  e->member = member;
  return b;
}

Addr new_table_elem_var(Descriptor table, Descriptor key, int32_t hash) {
  Addr b = new_block(sizeof(TableElemVarBlock), TC_TABLE_ELEM_VAR);
  auto* v = arena_at<TableElemVarBlock>(b);
  v->hash = hash;
  v->table = table;
  v->key = key;
  v->value = null_desc();
  return b;
}

Addr new_refresh(uint32_t entry, uint32_t saved, uint32_t locals) {
  uint32_t size = sizeof(RefreshBlock) + 8 * (saved + locals);
  Addr b = new_block(size, TC_REFRESH);
  auto* r = arena_at<RefreshBlock>(b);
  r->size = size;
  r->entry = entry;
  r->local_count = locals;
  // The frame copy and the saved descriptors are the caller's; clear them so
  // that a collection before they are filled sees only null descriptors.
  std::memset(r->frame, 0, sizeof r->frame);
  fill_null(b + offsetof(RefreshBlock, saved), saved + locals);
  return b;
}

Addr new_coexpr() {
  uint32_t size = static_cast<uint32_t>(vm.settings.coexp_size);
  Addr b = heap_block(size, true);
  // Returns before the serial number and the list are touched, so a failed request leaves both as
  // they were.
  if (b == 0) return 0;
  auto* c = arena_at<CoexprBlock>(b);
  c->kind = TC_COEXPR;
  c->result_count = 0;
  c->activators = 0;
  c->serial = ++vm.coexpr_serial;
  // Pushed on the front of the list: the old head must be saved in link before coexpr_list is
  // overwritten.
  c->link = vm.coexpr_list;
  vm.coexpr_list = b;
  heap_set_tag(b, HEAP_TAG_COEXPR);
  reserve_collector_work();
  return b;
}

// Starts with no entries and no previous block; linking it to others is left to the caller.
Addr new_activator_block() {
  Addr b = heap_block(sizeof(ActivatorBlock), false);
  if (b == 0) return 0;
  auto* a = arena_at<ActivatorBlock>(b);
  a->entry_count = 0;
  a->previous = 0;
  return b;
}
