// set, table, insert, delete and member.
#include "functions/builtins.h"
#include "runtime/compare.h"
#include "runtime/hashing.h"
#include "tests/structures/structures_fixture.h"

namespace structures_test {
namespace {
using namespace test_values;

// Builds sets and tables through the built-in functions and then reads their blocks directly,
// because the number of entries and their place in the chains matter as much as the results. An
// insertion adds an entry only if no equal one is present; for a table it otherwise replaces the
// value. Structures used across several calls are kept in stack cells and reloaded, since an
// allocation can start a collection that moves them.
uint32_t size_of(Descriptor structure) { return load32(structure.val + 4); }

// The members (sets) or keys (tables) in generation order: bucket by bucket
// and along each chain.
std::vector<Descriptor> members_of(Descriptor structure) {
  // A table's bucket array starts 8 bytes later than a set's. The element blocks agree where it
  // matters here: the next link is at 8 and the member or key at 16, so one walk serves both.
  const Addr buckets = structure.val + (structure.tag == TAG_SET ? 8 : 16);
  std::vector<Descriptor> members;
  for (uint32_t b = 0; b < BUCKET_COUNT; ++b)
    for (Descriptor d = load_desc(buckets + 8 * b); !is_null(d); d = load_desc(d.val + 8))
      members.push_back(load_desc(d.val + 16));
  return members;
}

class SetTableFunctionsTest : public StructuresTest {};

TEST_F(SetTableFunctionsTest, SetTakesTheDistinctElementsOfAListInListOrder) {
  EXPECT_EQ(size_of(result_of(fn_set, {null_desc()})), 0u);
  // The list holds three elements, all equal to 1, so the set keeps one.
  EXPECT_EQ(size_of(result_of(fn_set, {result_of(fn_list, {int_desc(3), int_desc(1)})})), 1u);
  const Descriptor a = empty_list(), b = empty_list();
  // Every list hashes alike, so all go to one chain, in list order.
  const Descriptor s = result_of(fn_set, {list(Blocks{{a, b}, {}, {a, int_desc(44), b}})});
  // The third block repeats a and b, which are dropped. 44 was met before the last b but still
  // comes last, because a chain is ordered by hash number.
  EXPECT_EQ(members_of(s), (std::vector<Descriptor>{a, b, int_desc(44)}));  // 44 is bucket 7 too, hash above 7
}

TEST_F(SetTableFunctionsTest, TableInsertReplacesTheValueOfAPresentKey) {
  const Addr t = stack_cell(result_of(fn_table, {int_desc(0)}));
  EXPECT_EQ(arena_at<TableBlock>(load_desc(t).val)->default_value, int_desc(0));
  // Insertion returns the table itself, and a null value still makes an entry, so the size becomes
  // 1.
  EXPECT_EQ(result_of(fn_insert, {load_desc(t), string("k"), null_desc()}), load_desc(t));
  EXPECT_EQ(size_of(load_desc(t)), 1u);
  result_of(fn_insert, {load_desc(t), string("k"), int_desc(1)});
  result_of(fn_insert, {load_desc(t), string("k"), int_desc(2)});
  EXPECT_EQ(size_of(load_desc(t)), 1u);
  // The table has a single key, so the head of that key's bucket must be its element.
  const Descriptor first = arena_at<TableBlock>(load_desc(t).val)->buckets[hash_bucket(hash_value(string("k")))];
  EXPECT_EQ(arena_at<TableElemBlock>(first.val)->value, int_desc(2));
}

TEST_F(SetTableFunctionsTest, MemberProducesTheKeyAndDeleteUnlinksIt) {
  const Addr t = stack_cell(result_of(fn_table, {null_desc()}));
  const Descriptor k = string("k");
  result_of(fn_insert, {load_desc(t), k, int_desc(5)});
  Descriptor r;
  // The lookup uses a separately built string, so keys must match by characters and not by
  // address.
  EXPECT_EQ(call(fn_member, {load_desc(t), string("k")}, &r), SIG_RESULT);
  EXPECT_EQ(test_values::text_of(r), "k");
  EXPECT_EQ(call(fn_member, {load_desc(t), string("j")}), SIG_FAIL);
  // Deleting an absent key is no failure: the table comes back unchanged.
  EXPECT_EQ(result_of(fn_delete, {load_desc(t), string("j")}), load_desc(t));
  EXPECT_EQ(size_of(load_desc(t)), 1u);
  EXPECT_EQ(result_of(fn_delete, {load_desc(t), k}), load_desc(t));
  EXPECT_EQ(size_of(load_desc(t)), 0u);
  EXPECT_EQ(call(fn_member, {load_desc(t), k}), SIG_FAIL);
  check_storage();
}

TEST_F(SetTableFunctionsTest, SetMembersAreValuesNotDescriptors) {
  const Addr s = stack_cell(result_of(fn_set, {null_desc()}));
  // Seven insertions leave four members: the integer 1, the real 1.0, the string "1" and the cset
  // of "1". Equal text or equal numeric value across types does not make two members equal.
  for (Descriptor v : {int_desc(1), real(1.0), string("1"), real(1.0), int_desc(1), cset("1"), cset("1")})
    result_of(fn_insert, {load_desc(s), v});
  EXPECT_EQ(size_of(load_desc(s)), 4u);
  EXPECT_EQ(call(fn_member, {load_desc(s), real(1.0)}), SIG_RESULT);
  result_of(fn_delete, {load_desc(s), real(1.0)});
  EXPECT_EQ(call(fn_member, {load_desc(s), real(1.0)}), SIG_FAIL);
  EXPECT_EQ(call(fn_member, {load_desc(s), int_desc(1)}), SIG_RESULT);
  EXPECT_EQ(size_of(load_desc(s)), 3u);
  check_storage();
}

TEST_F(SetTableFunctionsTest, InsertionsSurviveCollectionsInTheirReservations) {
  gc_stress_mode = true;
  const Addr t = stack_cell(result_of(fn_table, {null_desc()}));
  const Addr s = stack_cell(result_of(fn_set, {null_desc()}));
  for (int i = 0; i < 50; ++i) {
    // The new string is in no stack cell until the call pushes it, so nothing may allocate between
    // these two lines.
    const Descriptor key = string("key" + std::to_string(i));
    result_of(fn_insert, {load_desc(t), key, int_desc(i)});
    // i % 10 yields ten names, each inserted five times, so repeated insertions are also tried
    // under stress.
    const Descriptor member = string("m" + std::to_string(i % 10));
    result_of(fn_insert, {load_desc(s), member});
  }
  EXPECT_EQ(size_of(load_desc(t)), 50u);
  EXPECT_EQ(size_of(load_desc(s)), 10u);
  check_storage();
}

}  // namespace
}  // namespace structures_test
