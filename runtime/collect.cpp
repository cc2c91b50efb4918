// The garbage collector: mark from the roots and the interpreter stacks of
// every reachable co-expression, compact the string region by the qualifier
// list, then compact the block region in two passes.
//
// Marks are back chains. Marking a block replaces its `kind` word with the
// address of a descriptor that points at it, and that descriptor's `val`
// receives the old `kind`; so every marked block heads a chain, threaded
// through the `val` words, of all descriptors that point at it (or into it),
// ending in the block's type code. Pass 1 walks the region, computes each live
// block's new address and unthreads its chain into it; pass 2 slides the
// blocks down.
//
// The collector allocates nothing and does not recurse: marking works through
// an explicit stack of pending work, reserved ahead of time, so a long list of
// element blocks or a long chain of co-expressions cannot exhaust the machine
// stack. Co-expression and activator blocks live in the general heap and never
// move; a reachable one is marked by any non-type-code `kind`, and the sweep
// frees the ones that stay unmarked.
//
// Sections: roots and work stack; marking; stack sweep; co-expression sweep;
// string compaction; block compaction; the entry point.
#include "runtime/collect.h"

#include <algorithm>

#include <cstdlib>
#include <vector>

#include "interp/frames.h"
#include "runtime/blocks.h"
#include "runtime/heap.h"
#include "runtime/machine_state.h"
#include "runtime/shell_sort.h"
#include "runtime/static_data.h"
#include "runtime/storage_check.h"

void (*coexpr_release_hook)(Addr block) = nullptr;

namespace {
// ---------------------------------------------------------------------------
// Roots and the work stack.

// Roots that live in host memory are copied into arena cells (static data)
// for the collection, because chains and the qualifier list need arena
// addresses.
enum HostRoot { MAIN, CURRENT, MAP_FROM, MAP_TO, OFFENDER, GC_TEMPS };
static_assert(GC_TEMPS + GC_TEMP_SLOTS <= COLLECTOR_ROOT_CELLS);

// A unit of pending marking work.
struct Work {
  enum Kind : uint32_t { DESCRIPTORS, COEXPR } kind;
  // DESCRIPTORS: the descriptors in [cursor, end).
  // COEXPR: sweeping co-expression `block`; the stack-sweep state, then its
  // activator chain.
  Addr cursor, end;
  Addr block;
  Addr pf, ef, gf, sp;
  int32_t n;
  Addr activator;  // current ActivatorBlock, 0 when the stack is done
  uint32_t entry;  // next entry to mark in it, from 1
  uint32_t phase;  // 0 stack, 1 activators, 2 refresh, 3 done
};
std::vector<Work> work;

inline bool is_type_code(uint32_t kind) { return kind < TYPE_CODE_COUNT; }

Region& blocks() { return vm.block_region; }
Region& strings() { return vm.string_region; }

// ---------------------------------------------------------------------------
// Marking.

void note_string(Addr d) {
  Descriptor s = load_desc(d);
  if (!strings().contains(s.val)) return;
  Region& q = vm.qualifier_list;
  if (q.available() < 4) {
    vm.qualifier_overflow = true;
    return;
  }
  store32(q.free, d);
  q.free += 4;
}

bool is_coexpr_block(Addr b) { return b == vm.main_coexpr.val || heap_tag(b) == HEAP_TAG_COEXPR; }

void begin_coexpr(Addr d, Addr b) {
  auto* c = arena_at<CoexprBlock>(b);
  if (c->kind != TC_COEXPR) return;  // already marked
  c->kind = d;
  Work w{};
  w.kind = Work::COEXPR;
  w.block = b;
  w.pf = c->saved_proc_frame;
  w.ef = c->saved_expr_frame;
  w.gf = c->saved_gen_frame;
  w.sp = c->saved_stack_top;
  w.n = 0;
  w.activator = c->activators;
  w.entry = 1;
  w.phase = 0;
  // Before main is called the main stack holds the start-up frame and the
  // descriptors that start-up pushes for the call (main and its arguments),
  // but no procedure frame: visit those descriptors too.
  Addr startup_top = b + COEXPR_STACK_OFFSET + sizeof(ExprFrame) - 4;
  if (w.pf == 0 && b == vm.main_coexpr.val && w.sp > startup_top)
    w.n = static_cast<int32_t>((w.sp - startup_top) / 8);
  work.push_back(w);
}

// Marks the block that the pointer descriptor at `d` addresses.
void mark(Addr d) {
  Descriptor desc = load_desc(d);
  Addr b = desc.val;
  Region& r = blocks();
  if (b >= r.base && b < r.free) {
    if (is_plain_variable(desc)) {
      uint32_t offset = var_offset(desc);
      if (offset == 0) return;
      b -= 4 * offset;
    }
    uint32_t w = load32(b);
    bool unmarked = is_type_code(w);
    uint32_t size = unmarked ? block_size_of_kind(w, b) : 0;
    store32(d + 4, w);
    store32(b, d);
    if (!unmarked) return;
    int32_t first = first_desc_table[w];
    if (first > 0) {
      Work item{};
      item.kind = Work::DESCRIPTORS;
      item.cursor = b + static_cast<uint32_t>(first);
      item.end = b + size;
      work.push_back(item);
    }
    return;
  }
  if (desc.tag == TAG_COEXPR && is_coexpr_block(b)) begin_coexpr(d, b);
}

void visit(Addr d) {
  uint32_t tag = load32(d);
  if ((tag & FLAG_NOTSTR) == 0)
    note_string(d);
  else if (tag & FLAG_PTR)
    mark(d);
}

// Marks the co-expression at `block` reached not through a descriptor (an
// activator entry): its `kind` then holds the entry's address.
void mark_activator(Addr entry_addr, Addr block) {
  if (is_coexpr_block(block)) begin_coexpr(entry_addr, block);
}

// ---------------------------------------------------------------------------
// Stack sweep: one step of walking a co-expression's interpreter stack from
// its top down, skipping the frame markers. Returns false when the stack is
// done.
bool sweep_step(Work& w) {
  while (w.pf != 0 || w.n != 0) {
    if (w.pf != 0 && w.sp == w.pf + sizeof(ProcFrame) - 4) {
      auto* pf = arena_at<ProcFrame>(w.pf);
      w.ef = pf->saved_expr_frame;
      w.gf = pf->saved_gen_frame;
      // The arguments lie between the block's stack base and the frame;
      // icode can overwrite the count with anything.
      const int64_t room = (int64_t{w.pf} - (int64_t{w.block} + COEXPR_STACK_OFFSET)) / 8;
      w.n = static_cast<int32_t>(std::clamp<int64_t>(pf->nargs, 0, room > 0 ? room : 0));
      w.sp = w.pf - 4;
      w.pf = pf->saved_proc_frame;
      continue;
    }
    if (w.gf != 0 && w.sp == w.gf + gen_frame_size(w.gf) - 4) {
      auto* gf = arena_at<GenFrame>(w.gf);
      if (gf->kind == GEN_PROC) w.pf = gf->saved_proc_frame;
      w.sp = w.gf - 4;
      w.ef = gf->saved_expr_frame;
      w.gf = gf->saved_gen_frame;
      w.n = 1;
      continue;
    }
    if (w.ef != 0 && w.sp == w.ef + sizeof(ExprFrame) - 4) {
      auto* ef = arena_at<ExprFrame>(w.ef);
      w.gf = ef->saved_gen_frame;
      w.ef = ef->saved_expr_frame;
      w.sp -= sizeof(ExprFrame);
      continue;
    }
    Addr d = w.sp - 4;
    w.sp -= 8;
    if (w.n != 0) --w.n;
    visit(d);
    return true;
  }
  return false;
}

// One step of a co-expression's work item: a stack descriptor, an activator,
// or the refresh descriptor. Returns false when the item is finished.
bool coexpr_step(Work& w) {
  if (w.phase == 0) {
    if (sweep_step(w)) return true;
    w.phase = 1;
  }
  if (w.phase == 1) {
    while (w.activator != 0) {
      auto* a = arena_at<ActivatorBlock>(w.activator);
      if (w.entry <= a->entry_count && w.entry <= ACTIVATOR_ENTRIES) {
        uint32_t k = w.entry++;
        Addr entry_addr = w.activator + offsetof(ActivatorBlock, entries) + 8 * (k - 1);
        mark_activator(entry_addr, a->entries[k - 1].activator);
        return true;
      }
      w.activator = a->previous;
      w.entry = 1;
    }
    w.phase = 2;
  }
  if (w.phase == 2) {
    w.phase = 3;
    visit(w.block + offsetof(CoexprBlock, refresh));
    return true;
  }
  return false;
}

// Runs pending work until none is left; depth first, because the work that a
// step pushes is on top and runs before the rest of its parent.
void drain() {
  while (!work.empty()) {
    Work& w = work.back();
    if (w.kind == Work::DESCRIPTORS) {
      if (w.cursor >= w.end) {
        work.pop_back();
        continue;
      }
      Addr d = w.cursor;
      w.cursor += 8;
      visit(d);
    } else if (!coexpr_step(w)) {
      work.pop_back();
    }
  }
}

void visit_root(Addr d) {
  visit(d);
  drain();
}

// ---------------------------------------------------------------------------
// Co-expression sweep: free the created co-expressions that stayed unmarked.

void free_activators(Addr a) {
  while (a != 0) {
    Addr below = arena_at<ActivatorBlock>(a)->previous;
    heap_free(a);
    a = below;
  }
}

void sweep_coexprs() {
  arena_at<CoexprBlock>(vm.main_coexpr.val)->kind = TC_COEXPR;
  Addr previous = 0;  // the last block kept, whose link may change
  for (Addr b = vm.coexpr_list; b != 0;) {
    auto* c = arena_at<CoexprBlock>(b);
    Addr next = c->link;
    if (c->kind == TC_COEXPR) {
      if (previous)
        arena_at<CoexprBlock>(previous)->link = next;
      else
        vm.coexpr_list = next;
      free_activators(c->activators);
      if (coexpr_release_hook) coexpr_release_hook(b);
      heap_free(b);
    } else {
      c->kind = TC_COEXPR;
      previous = b;
    }
    b = next;
  }
}

// ---------------------------------------------------------------------------
// String compaction.

int compare_qualifiers(Addr a, Addr b) {
  uint32_t va = load32(load32(a) + 4), vb = load32(load32(b) + 4);
  return va < vb ? -1 : va > vb ? 1 : 0;
}

void compact_strings() {
  Region& q = vm.qualifier_list;
  Region& s = strings();
  uint32_t count = (q.free - q.base) / 4;
  if (count == 0) {
    s.free = s.base;
    return;
  }
  shell_sort(q.base, count, 4, compare_qualifiers);
  Addr dest = s.base;
  Addr first = load32(q.base);
  Addr seg_start = load32(first + 4), seg_end = seg_start;
  for (Addr e = q.base; e < q.free; e += 4) {
    Addr d = load32(e);
    Descriptor str = load_desc(d);
    if (str.val > seg_end) {
      arena_move(dest, seg_start, seg_end - seg_start);
      dest += seg_end - seg_start;
      seg_start = seg_end = str.val;
    }
    // A string can reach no further than the region's free end (one that
    // does comes from forged icode); copy no more than that.
    uint64_t end = uint64_t{str.val} + str.tag;
    if (end > seg_end) seg_end = static_cast<Addr>(end > s.free ? s.free : end);
    store32(d + 4, str.val - seg_start + dest);
  }
  arena_move(dest, seg_start, seg_end - seg_start);
  dest += seg_end - seg_start;
  arena_poison(dest, s.free - dest);
  s.free = dest;
}

// ---------------------------------------------------------------------------
// Block compaction.

constexpr uint32_t MARK_BIT = 0x8000;

uint32_t size_at(Addr b, uint32_t kind) {
  uint32_t code = kind & ~MARK_BIT;
  return block_size_of_kind(code < TYPE_CODE_COUNT ? code : 0, b);
}

void compact_blocks_pass1() {
  Region& r = blocks();
  Addr a = r.base;
  for (Addr b = r.base; b < r.free;) {
    uint32_t kind = load32(b);
    if (!is_type_code(kind)) {
      // Unthread the chain: every descriptor on it learns the new address.
      uint32_t link = kind;
      while (!is_type_code(link)) {
        Addr d = link;
        link = load32(d + 4);
        Descriptor desc = load_desc(d);
        store32(d + 4, is_plain_variable(desc) ? a + 4 * var_offset(desc) : a);
      }
      kind = link | MARK_BIT;
      store32(b, kind);
      a += size_at(b, kind);
    }
    uint32_t size = size_at(b, kind);
    if (size == 0 || size > r.free - b) break;  // a damaged region: stop here
    b += size;
  }
}

void compact_blocks_pass2() {
  Region& r = blocks();
  Addr a = r.base;
  for (Addr b = r.base; b < r.free;) {
    uint32_t kind = load32(b);
    uint32_t size = size_at(b, kind);
    if (size == 0 || size > r.free - b) break;
    if (kind & MARK_BIT) {
      store32(b, kind & ~MARK_BIT);
      if (b != a) arena_move(a, b, size);
      a += size;
    }
    b += size;
  }
  arena_poison(a, r.free - a);
  r.free = a;
}

// ---------------------------------------------------------------------------

void save_registers() {
  auto* c = arena_at<CoexprBlock>(vm.current_coexpr.val);
  c->saved_proc_frame = vm.proc_frame;
  c->saved_expr_frame = vm.expr_frame;
  c->saved_gen_frame = vm.gen_frame;
  c->saved_stack_top = vm.stack_top;
}

Addr host_cell(int i) { return sdata.collector_cells + 8 * static_cast<uint32_t>(i); }

void copy_host_roots_in() {
  store_desc(host_cell(MAIN), vm.main_coexpr);
  store_desc(host_cell(CURRENT), vm.current_coexpr);
  store_desc(host_cell(MAP_FROM), vm.map_from_cache);
  store_desc(host_cell(MAP_TO), vm.map_to_cache);
  store_desc(host_cell(OFFENDER), vm.error_offender);
  for (int i = 0; i < GC_TEMP_SLOTS; ++i) store_desc(host_cell(GC_TEMPS + i), vm.gc_temps[i]);
}

void copy_host_roots_out() {
  vm.main_coexpr = load_desc(host_cell(MAIN));
  vm.current_coexpr = load_desc(host_cell(CURRENT));
  vm.map_from_cache = load_desc(host_cell(MAP_FROM));
  vm.map_to_cache = load_desc(host_cell(MAP_TO));
  vm.error_offender = load_desc(host_cell(OFFENDER));
  for (int i = 0; i < GC_TEMP_SLOTS; ++i) vm.gc_temps[i] = load_desc(host_cell(GC_TEMPS + i));
}

void mark_roots() {
  visit_root(host_cell(MAIN));
  visit_root(host_cell(CURRENT));
  visit_root(sdata.kw_subject + offsetof(KeywordVarBlock, value));
  visit_root(host_cell(MAP_FROM));
  visit_root(host_cell(MAP_TO));
  int live = vm.gc_temp_count < 0 ? 0 : vm.gc_temp_count > GC_TEMP_SLOTS ? GC_TEMP_SLOTS : vm.gc_temp_count;
  for (int i = 0; i < live; ++i) visit_root(host_cell(GC_TEMPS + i));
  for (Addr g = vm.icode.globals; g < vm.icode.global_names; g += 8) visit_root(g);
  for (Addr s = vm.icode.statics; s < vm.icode.file_table; s += 8) visit_root(s);
  // The offending value of the last error stays reachable through
  // &errorvalue, so it is kept alive like the other roots.
  visit_root(host_cell(OFFENDER));
}

void run_collection() {
  if (vm.stack_top == 0) return;
  save_registers();
  vm.qualifier_list.free = vm.qualifier_list.base;
  vm.qualifier_overflow = false;
  // Work left over from a collection that an error ended half-way (a fault
  // on a forged block, with a harness going on to the next program) belongs
  // to storage that no longer exists.
  work.clear();
  reserve_collector_work();
  copy_host_roots_in();
  mark_roots();
  sweep_coexprs();
  if (!vm.qualifier_overflow) compact_strings();
  compact_blocks_pass1();
  compact_blocks_pass2();
  copy_host_roots_out();
  if (gc_stress_mode) check_storage();
}
}  // namespace

bool gc_stress_mode = false;

void reserve_collector_work() {
  // At most one pending item per block that holds descriptors (the smallest
  // is 20 bytes) and one per co-expression, which the heap's size bounds.
  size_t needed = vm.block_region.size() / 20 + heap_count_tagged(HEAP_TAG_COEXPR) + 64;
  if (work.capacity() < needed) work.reserve(needed * 2);
}

void collect_garbage(int) {
  ++vm.collections_total;
  run_collection();
}

void collect_for_stress() { run_collection(); }
