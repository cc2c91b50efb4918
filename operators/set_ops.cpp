// The set operators reserve all the space they can need at once, so that no
// collection moves anything while the result is built, and walk the 37
// buckets in parallel: equal members have equal hash numbers and therefore
// lie in chains with the same bucket number.
#include "operators/set_ops.h"

#include <cstddef>

#include "operators/routine_args.h"
#include "runtime/blocks.h"
#include "runtime/hashing.h"
#include "runtime/regions.h"
#include "runtime/sets.h"

using namespace ops;

namespace {
Addr bucket_link(Addr set, uint32_t b) { return set + offsetof(SetBlock, buckets) + 8 * b; }
uint32_t set_size(Addr args, int i) { return arena_at<SetBlock>(slot(args, i).val)->size; }

// Builds the result set bucket by bucket, appending to the end of each chain.
class SetBuilder {
 public:
  // Makes the empty result and puts it in slot 0.
  explicit SetBuilder(Addr args) : set_(new_set()) { set_slot(args, 0, block_desc(TAG_SET, set_)); }

  void start_bucket(uint32_t b) { tail_ = bucket_link(set_, b); }

  // A copy of the set element `elem`, at the end of the current chain.
  void append(Addr elem) {
    const auto* e = arena_at<SetElemBlock>(elem);
    const Addr copy = new_set_elem(e->member, e->hash);
    store_desc(tail_, block_desc(TAG_SET_ELEM, copy));
    tail_ = copy + offsetof(SetElemBlock, next);
    ++arena_at<SetBlock>(set_)->size;
  }

  Addr set() const { return set_; }

 private:
  Addr set_;
  Addr tail_ = 0;
};

// Calls visit(elem) for every element of chain b of the set at `set`, in order.
template <class Visit>
void each_in_chain(Addr set, uint32_t b, Visit visit) {
  for (Descriptor d = load_desc(bucket_link(set, b)); d.tag == TAG_SET_ELEM; d = arena_at<SetElemBlock>(d.val)->next)
    visit(d.val);
}

// The members of `from` that are (keep = true) or are not (false) members
// of `other`, in a new set.
int filtered_copy(Addr args, int from_slot, int other_slot, bool keep) {
  if (!reserve_blocks(uint64_t{sizeof(SetElemBlock)} * set_size(args, from_slot) + sizeof(SetBlock))) return SIG_FAIL;
  const Addr from = slot(args, from_slot).val, other = slot(args, other_slot).val;
  SetBuilder result(args);
  for (uint32_t b = 0; b < BUCKET_COUNT; ++b) {
    result.start_bucket(b);
    const Descriptor other_chain = load_desc(bucket_link(other, b));
    each_in_chain(from, b, [&](Addr e) {
      if ((find_in_chain(other_chain, e) == 1) == keep) result.append(e);
    });
  }
  return SIG_RESULT;
}
}  // namespace

int set_difference(Addr args) { return filtered_copy(args, 1, 2, false); }

int set_intersection(Addr args) {
  const bool y_smaller = set_size(args, 2) < set_size(args, 1);
  return filtered_copy(args, y_smaller ? 2 : 1, y_smaller ? 1 : 2, true);
}

int set_union(Addr args) {
  const uint64_t members = uint64_t{set_size(args, 1)} + set_size(args, 2);
  if (!reserve_blocks(sizeof(SetElemBlock) * members + sizeof(SetBlock))) return SIG_FAIL;
  const bool y_bigger = set_size(args, 1) < set_size(args, 2);
  const Addr big = slot(args, y_bigger ? 2 : 1).val, other = slot(args, y_bigger ? 1 : 2).val;
  SetBuilder result(args);
  for (uint32_t b = 0; b < BUCKET_COUNT; ++b) {
    result.start_bucket(b);
    each_in_chain(big, b, [&](Addr e) { result.append(e); });
  }
  const Descriptor r = block_desc(TAG_SET, result.set());
  for (uint32_t b = 0; b < BUCKET_COUNT; ++b) {
    each_in_chain(other, b, [&](Addr e) {
      const auto* elem = arena_at<SetElemBlock>(e);
      int found = 0;
      const Addr link = locate_set_member(r, elem->member, elem->hash, &found);
      if (!found) insert_set_elem(r.val, link, new_set_elem(elem->member, elem->hash));
    });
  }
  return SIG_RESULT;
}
