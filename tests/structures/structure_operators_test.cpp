// List concatenation and sections, list, table and record subscripts, and
// the set operators.
#include <set>

#include "functions/builtins.h"
#include "operators/operators.h"
#include "runtime/lists.h"
#include "runtime/variables.h"
#include "tests/structures/structures_fixture.h"

namespace structures_test {
namespace {
using namespace test_values;

// Runs the list, table, record and set operators and compares the contents of their results, and
// in places the blocks behind them, with expected values. Helpers flatten a list or a set into a
// vector, so that element order is compared too. Operands that must outlive an allocation sit in
// stack cells and are reloaded for each call. The set operators go by the names of the cset
// operators, since the same routines serve both kinds of operand.
std::vector<Descriptor> elements_of(Descriptor l) {
  std::vector<Descriptor> out;
  for (uint32_t p = 1; p <= arena_at<ListBlock>(l.val)->size; ++p)
    out.push_back(load_desc(list_element_var(l.val, p).val));
  return out;
}
std::set<Addr> element_blocks_of(Descriptor l) {
  std::set<Addr> blocks;
  // The walk ends at the first link that is not a list element block, so it does not depend on the
  // size kept in the list header.
  for (Descriptor d = arena_at<ListBlock>(l.val)->head; d.tag == TAG_LIST_ELEM;
       d = arena_at<ListElemBlock>(d.val)->next)
    blocks.insert(d.val);
  return blocks;
}
std::vector<Descriptor> ints(std::initializer_list<int32_t> values) {
  std::vector<Descriptor> out;
  for (int32_t v : values) out.push_back(int_desc(v));
  return out;
}

class StructureOperatorsTest : public StructuresTest {
 protected:
  // The set is built in a cell because each insertion may collect. The returned descriptor is good
  // only until the next allocation, so callers put it straight into a cell of their own.
  Descriptor make_set(std::initializer_list<int32_t> members) {
    const Addr s = stack_cell(result_of(fn_set, {null_desc()}));
    for (int32_t m : members) result_of(fn_insert, {load_desc(s), int_desc(m)});
    return load_desc(s);
  }
  // Members in generation order (bucket by bucket, along each chain), with
  // the chains checked for ascending hash numbers.
  static std::vector<Descriptor> members_of(Descriptor s) {
    std::vector<Descriptor> out;
    for (uint32_t b = 0; b < BUCKET_COUNT; ++b) {
      // Starting at the lowest 64-bit value lets any first hash pass. Equal neighbours are
      // allowed, because different members can share a hash number.
      int64_t last = INT64_MIN;
      for (Descriptor d = arena_at<SetBlock>(s.val)->buckets[b]; !is_null(d); d = arena_at<SetElemBlock>(d.val)->next) {
        EXPECT_GE(arena_at<SetElemBlock>(d.val)->hash, last);
        last = arena_at<SetElemBlock>(d.val)->hash;
        out.push_back(arena_at<SetElemBlock>(d.val)->member);
      }
    }
    // The stored size has to agree with the members actually reachable, which catches an operator
    // that links an element without counting it.
    EXPECT_EQ(out.size(), arena_at<SetBlock>(s.val)->size);
    return out;
  }
};

TEST_F(StructureOperatorsTest, CopyListSectionWalksBlocksThatWrapAround) {
  // Blocks of 2, 0 and 3 elements, each starting at its last slot.
  const Addr l = stack_cell(list(Blocks{ints({1, 2}), {}, ints({3, 4, 5})}));
  const Addr copy = stack_cell(null_desc());
  struct Case {
    uint32_t i, j;
    std::vector<Descriptor> elements;
  };
  // Bounds are 1-based and j is excluded, so 2 and 5 take elements 2 to 4, crossing the empty
  // block. Equal bounds, also just past the end at 6, give an empty list.
  for (const Case& c : {Case{1, 6, ints({1, 2, 3, 4, 5})}, Case{2, 5, ints({2, 3, 4})}, Case{3, 3, {}},
                        Case{4, 6, ints({4, 5})}, Case{6, 6, {}}}) {
    ASSERT_EQ(copy_list_section(arena_at<Descriptor>(l), arena_at<Descriptor>(copy), c.i, c.j), RC_OK);
    EXPECT_EQ(elements_of(load_desc(copy)), c.elements);
    const auto* e = arena_at<ListElemBlock>(arena_at<ListBlock>(load_desc(copy).val)->head.val);
    // No section here exceeds five elements, so the minimum of 8 slots applies each time.
    EXPECT_EQ(e->slot_count, std::max<uint32_t>(8, c.j - c.i));
    EXPECT_EQ(e->first, 0u);
  }
  check_storage();
}

TEST_F(StructureOperatorsTest, ListConcatenationCopiesBothOperands) {
  const Addr a = stack_cell(list(Blocks{ints({1, 2}), ints({3})}));
  const Addr b = stack_cell(list(ints({4})));
  const Addr r = stack_cell(result_of(op_list_concat, {load_desc(a), load_desc(b)}));
  EXPECT_EQ(elements_of(load_desc(r)), ints({1, 2, 3, 4}));
  // Each operand is copied into one block, so a's two blocks become one and the result has two in
  // all.
  EXPECT_EQ(element_blocks_of(load_desc(r)).size(), 2u);
  for (Addr block : element_blocks_of(load_desc(r))) {
    EXPECT_FALSE(element_blocks_of(load_desc(a)).count(block));
    EXPECT_FALSE(element_blocks_of(load_desc(b)).count(block));
  }
  // Adding at both ends of the result would show up in an operand if a block were shared.
  result_of(fn_push, {load_desc(r), int_desc(0)});
  result_of(fn_put, {load_desc(r), int_desc(5)});
  EXPECT_EQ(elements_of(load_desc(a)), ints({1, 2, 3}));
  EXPECT_EQ(elements_of(load_desc(b)), ints({4}));
  EXPECT_EQ(elements_of(load_desc(r)), ints({0, 1, 2, 3, 4, 5}));
  // Empty operands leave empty blocks at the ends, which removals pass.
  const Addr e = stack_cell(result_of(op_list_concat, {empty_list(), load_desc(b)}));
  // The empty left operand leaves an empty first block, which get has to pass to reach 4. The pull
  // below meets the same at the other end.
  EXPECT_EQ(result_of(fn_get, {load_desc(e)}), int_desc(4));
  const Addr f = stack_cell(result_of(op_list_concat, {load_desc(b), empty_list()}));
  EXPECT_EQ(result_of(fn_pull, {load_desc(f)}), int_desc(4));
  check_storage();
}

TEST_F(StructureOperatorsTest, ListSectionsAreNewListsOfAtLeastEightSlots) {
  const Addr l = stack_cell(list(ints({1, 2, 3, 4, 5})));
  const Descriptor s = result_of(op_section, {load_desc(l), int_desc(2), int_desc(4), null_desc()});
  EXPECT_EQ(elements_of(s), ints({2, 3}));
  EXPECT_EQ(arena_at<ListElemBlock>(arena_at<ListBlock>(s.val)->head.val)->slot_count, 8u);
  EXPECT_EQ(elements_of(result_of(op_section, {load_desc(l), int_desc(1), int_desc(0), null_desc()})),
            ints({1, 2, 3, 4, 5}));
  // With five elements, 0 means position 6 and -2 means 4; swapped, they enclose elements 4 and 5.
  // Position 7 is out of range.
  EXPECT_EQ(elements_of(result_of(op_section, {load_desc(l), int_desc(0), int_desc(-2), null_desc()})), ints({4, 5}));
  EXPECT_EQ(call(op_section, {load_desc(l), int_desc(0), int_desc(7), null_desc()}), SIG_FAIL);
}

TEST_F(StructureOperatorsTest, ListAndRecordSubscriptsAreVariablesForTheirSlots) {
  const Descriptor l = list(Blocks{ints({1}), {}, ints({2, 3})});
  const Descriptor last = result_of(op_subscript, {l, int_desc(-1), null_desc()});
  ASSERT_TRUE(is_plain_variable(last));
  const Addr tail = arena_at<ListBlock>(l.val)->tail.val;
  // The offset counts 4-byte words from the start of the block to the slot, hence the factor 4.
  EXPECT_EQ(last.val - 4 * var_offset(last), tail);  // the offset leads back to the block
  EXPECT_EQ(load_desc(last.val), int_desc(3));
  EXPECT_EQ(call(op_subscript, {l, int_desc(0), null_desc()}), SIG_FAIL);
  EXPECT_EQ(call(op_subscript, {l, int_desc(4), null_desc()}), SIG_FAIL);
  // A string index is converted to an integer first.
  EXPECT_EQ(load_desc(result_of(op_subscript, {l, string("2"), null_desc()}).val), int_desc(2));

  const Descriptor r = record(procedure("r", 2, DYNAMIC_RECORD), ints({7, 8}));
  const Descriptor field = result_of(op_subscript, {r, int_desc(2), null_desc()});
  EXPECT_EQ(field.val - 4 * var_offset(field), r.val);
  EXPECT_EQ(load_desc(field.val), int_desc(8));
  EXPECT_EQ(call(op_subscript, {r, int_desc(3), null_desc()}), SIG_FAIL);
}

TEST_F(StructureOperatorsTest, TableSubscriptsOfAbsentKeysInsertOnlyWhenAssigned) {
  const Addr t = stack_cell(result_of(fn_table, {int_desc(0)}));
  const Descriptor absent = result_of(op_subscript, {load_desc(t), string("k"), null_desc()});
  ASSERT_EQ(absent.tag, TAG_TABLE_ELEM_VAR);
  // deref overwrites its operand, so a copy is read and absent remains available for the
  // assignment below.
  Descriptor v = absent;
  EXPECT_EQ(deref(&v), RC_OK);
  EXPECT_EQ(v, int_desc(0));
  // Reading gave the default value without adding the key.
  EXPECT_EQ(arena_at<TableBlock>(load_desc(t).val)->size, 0u);
  EXPECT_EQ(doasgn(absent, int_desc(5)), RC_OK);
  EXPECT_EQ(arena_at<TableBlock>(load_desc(t).val)->size, 1u);
  const Descriptor present = result_of(op_subscript, {load_desc(t), string("k"), null_desc()});
  // Once the key exists, the subscript gives a plain variable for the value inside the element
  // block, not the special table variable.
  ASSERT_TRUE(is_plain_variable(present));
  EXPECT_EQ(var_offset(present), TABLE_ELEM_VALUE_OFFSET);
  EXPECT_EQ(load_desc(present.val), int_desc(5));
}

TEST_F(StructureOperatorsTest, SetOperatorsKeepChainOrder) {
  // Buckets: 1, 38, 75 and 1000 in 1; 2 in 2; 3, 40 and 77 in 3; -1 in 8.
  const Addr a = stack_cell(make_set({1, 38, 2, 75, 40}));
  const Addr b = stack_cell(make_set({1000, 38, 3, 40, 77, -1}));
  // Both operands are loaded just before the call, and the members are read before anything else
  // can allocate.
  auto op = [&](auto routine, Addr x, Addr y) { return members_of(result_of(routine, {load_desc(x), load_desc(y)})); };
  // Five and six members with 38 and 40 in common give nine. Swapping the operands must not change
  // the order, since bucket and hash number fix it.
  EXPECT_EQ(op(op_cset_union, a, b), ints({1, 38, 75, 1000, 2, 3, 40, 77, -1}));
  EXPECT_EQ(op(op_cset_union, b, a), ints({1, 38, 75, 1000, 2, 3, 40, 77, -1}));
  EXPECT_EQ(op(op_cset_diff, a, b), ints({1, 75, 2}));
  EXPECT_EQ(op(op_cset_diff, b, a), ints({1000, 3, 77, -1}));
  EXPECT_EQ(op(op_cset_inter, a, b), ints({38, 40}));
  EXPECT_EQ(op(op_cset_inter, b, a), ints({38, 40}));
  // Here one set is both operands, so both walks run over the same chains.
  EXPECT_EQ(op(op_cset_diff, a, a), ints({}));
  EXPECT_EQ(op(op_cset_inter, a, a), members_of(load_desc(a)));
  EXPECT_EQ(op(op_cset_union, a, a), members_of(load_desc(a)));
  const Addr c = stack_cell(make_set({100, 200, 300}));
  // The sets have no member in common, so the sizes add up: 5 + 3 = 8.
  EXPECT_EQ(op(op_cset_union, a, c).size(), 8u);
  check_storage();
}

TEST_F(StructureOperatorsTest, SetOperatorsSurviveCollections) {
  gc_stress_mode = true;
  // a is kept in a cell because building b allocates under stress and may move it.
  const Addr a = stack_cell(make_set({1, 2, 3, 4}));
  const Addr b = stack_cell(make_set({3, 4, 5}));
  EXPECT_EQ(members_of(result_of(op_cset_union, {load_desc(a), load_desc(b)})), ints({1, 2, 3, 4, 5}));
  EXPECT_EQ(members_of(result_of(op_cset_inter, {load_desc(a), load_desc(b)})), ints({3, 4}));
  EXPECT_EQ(members_of(result_of(op_cset_diff, {load_desc(a), load_desc(b)})), ints({1, 2}));
}

}  // namespace
}  // namespace structures_test
