// The routines that reserve space while they hold values, run in the
// collector's stress mode: every reservation first collects. Each test makes
// garbage that is still referenced while its values are made and drops it
// just before the call, so that the call's own reservation reclaims it and
// moves everything made after it. Values the tests keep live in stack slots,
// which the collector sweeps; every value is in one before the next
// reservation.
#include "operators/construction.h"
#include "operators/operators.h"
#include "runtime/storage_check.h"
#include "runtime/variables.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;

class UnderCollection : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    enter_main();
    gc_stress_mode = true;
    // Below everything a test makes: a string and a block, dropped later. A
    // short string, so that the space a call allocates after the collection
    // overlaps where its values were before.
    garbage_string = keep(string("g"));
    garbage_block = keep(list(std::vector<Descriptor>{int_desc(1)}));
  }
  // Pushes `d` and returns its slot.
  Addr keep(Descriptor d) {
    push(d);
    return vm.stack_top - 4;
  }
  void drop_garbage() {
    store_desc(garbage_string, null_desc());
    store_desc(garbage_block, null_desc());
  }
  static Descriptor value_of(Descriptor var) {
    EXPECT_EQ(deref(&var), RC_OK);
    return var;
  }
  Addr garbage_string = 0, garbage_block = 0;
};

TEST_F(UnderCollection, SubstringAssignmentKeepsItsValuesInTheRoots) {
  const Addr base = keep(string("wxyz"));
  const Addr sub = keep(substring_var(var_desc(base), 2, 2));
  const Descriptor value = string("abc");  // only doasgn holds it from here on
  drop_garbage();
  ASSERT_EQ(doasgn(load_desc(sub), value), RC_OK);
  EXPECT_EQ(text_of(load_desc(base)), "wabcz");
  EXPECT_EQ(text_of(value_of(load_desc(sub))), "abc");
  check_storage();
}

TEST_F(UnderCollection, ASecondSubstringAssignmentSeesNoLeftoversOfTheFirst) {
  const Addr filler = keep(string(std::string(200, '.')));
  const Addr base = keep(string("abcdef"));
  const Addr first = keep(substring_var(var_desc(base), 2, 2));
  const Descriptor xyz = string("XYZ");
  ASSERT_EQ(doasgn(load_desc(first), xyz), RC_OK);
  // What the first assignment built becomes garbage, and a collection takes
  // it away: whatever the first assignment left in its working entries now
  // lies beyond the region's free end.
  store_desc(filler, null_desc());
  store_desc(base, sdata.blank);
  drop_garbage();
  string("x");
  store_desc(base, string("0123456789"));
  const Addr sub = keep(substring_var(var_desc(base), 2, 2));
  ASSERT_EQ(doasgn(load_desc(sub), string("-")), RC_OK);
  EXPECT_EQ(text_of(load_desc(base)), "0-3456789");
  // The old base, the value and the new base: nothing else survived.
  EXPECT_EQ(vm.string_region.used(), 10u + 1 + 9);
  check_storage();
  string("y");  // one more collection with everything in place
  EXPECT_EQ(text_of(load_desc(base)), "0-3456789");
  check_storage();
}

TEST_F(UnderCollection, SubstringOfATableElementInsertsTheRebuiltString) {
  const Addr t = keep(table());
  const Addr key = keep(string("k"));
  const Addr elem = keep(table_elem_var(load_desc(t), load_desc(key), 7));
  const Descriptor hello = string("hello");
  ASSERT_EQ(doasgn(load_desc(elem), hello), RC_OK);
  const Addr sub = keep(substring_var(load_desc(elem), 2, 2));
  const Descriptor value = string("EEE");
  drop_garbage();
  ASSERT_EQ(doasgn(load_desc(sub), value), RC_OK);
  EXPECT_EQ(text_of(value_of(load_desc(elem))), "hEEElo");
  EXPECT_EQ(arena_at<TableBlock>(load_desc(t).val)->size, 1u);
  check_storage();
}

TEST_F(UnderCollection, ListConstructionReadsItsSlotsAfterReserving) {
  const Addr base = keep(string("xtwo"));
  const Addr args = push_args({null_desc()});
  keep(string("one"));
  keep(substring_var(var_desc(base), 2, 3));
  drop_garbage();
  ASSERT_EQ(make_list(2, args), SIG_RESULT);
  const Descriptor l = load_desc(args);
  const Addr elems = arena_at<ListBlock>(l.val)->head.val;
  EXPECT_EQ(text_of(load_desc(elems + 36)), "one");
  EXPECT_EQ(text_of(load_desc(elems + 44)), "two");
  check_storage();
}

TEST_F(UnderCollection, RecordConstructionReadsItsSlotsAfterReserving) {
  const Addr args = push_args({procedure("pair", 2, DYNAMIC_RECORD)});
  keep(string("left"));
  keep(list(std::vector<Descriptor>{}));
  drop_garbage();
  ASSERT_EQ(make_record(2, args), SIG_RESULT);
  const Descriptor r = load_desc(args);
  EXPECT_EQ(text_of(load_desc(r.val + 16)), "left");
  EXPECT_EQ(load_desc(r.val + 24).tag, TAG_LIST);
  EXPECT_EQ(arena_at<ListBlock>(load_desc(r.val + 24).val)->kind, TC_LIST);
  check_storage();
}

TEST_F(UnderCollection, ConvertedSubjectIsCopiedIntoTheRegion) {
  drop_garbage();
  ASSERT_EQ(doasgn(keyword_var(sdata.kw_subject), real(0.5)), RC_OK);
  string("y");  // another collection: the subject is a root and survives it
  EXPECT_EQ(text_of(keyword_value(sdata.kw_subject)), "0.5");
  check_storage();
}
}  // namespace
