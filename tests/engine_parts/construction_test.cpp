// List and record construction, field reference, limitation, the range
// generator, the null tests and explicit dereferencing.
#include "operators/construction.h"
#include "operators/operators.h"
#include "runtime/compare.h"
#include "runtime/variables.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;
using engine_test::FakeIcode;
using engine_test::GeneratorTest;

// Calls the construction, field, limit, null-test, dereference and range routines directly and
// checks what they leave on the interpreter stack. Each test pushes an argument array, passes its
// address to the routine and reads the returned signal; a result replaces slot 0 of that array.
// Errors are made convertible during set-up, so a failing routine returns and its number and
// offending value can be read from vm. FieldReference adds a small icode image and two record
// types, while Range runs on the generator fixture because op_range suspends through the
// instruction loop.
class Construction : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Must follow the base set-up, because it pushes a frame for main onto the stack created
    // there.
    convert_errors();
  }
  // Numbers are signed: 205 comes with an offending value, -205 with a null one.
  static void expect_error(int number, Descriptor offender) {
    EXPECT_EQ(vm.error_number, number);
    EXPECT_TRUE(vm.error_offender == offender);
  }
  // Leaves less block space than any construction needs, even after a
  // collection: the block that fills the region is kept on the stack.
  void exhaust_block_region() {
    // Only 16 bytes stay free. The smallest list needs an element block of 36 + 8 * 8 = 100 bytes,
    // and a two-field record needs 16 + 8 * 2 = 32.
    const uint32_t n = vm.block_region.available() - 16;
    ASSERT_EQ(reserve_block_space(n), RC_OK);
    const Addr b = new_block(n, TC_EXTERNAL);
    store32(b + 4, n);
    push(block_desc(TAG_EXTERNAL, b));
  }
};

TEST_F(Construction, ListsGetOneElementBlockOfAtLeastEightSlots) {
  // The sizes lie below, at and above the minimum: 0, 3 and 8 elements give 8 slots, 20 elements
  // give 20.
  for (int n : {0, 3, 8, 20}) {
    // Slot 0 is a placeholder for the result, so the elements start at slot 1.
    std::vector<Descriptor> slots{null_desc()};
    for (int i = 1; i <= n; ++i) slots.push_back(int_desc(i));
    const Addr args = push_args(slots);
    ASSERT_EQ(make_list(n, args), SIG_RESULT);
    const Descriptor l = slot(args, 0);
    ASSERT_EQ(l.tag, TAG_LIST);
    const ListBlock* lb = arena_at<ListBlock>(l.val);
    EXPECT_EQ(lb->size, static_cast<uint32_t>(n));
    ASSERT_EQ(lb->head.tag, TAG_LIST_ELEM);
    EXPECT_TRUE(lb->head == lb->tail);
    const ListElemBlock* e = arena_at<ListElemBlock>(lb->head.val);
    EXPECT_EQ(e->slot_count, std::max<uint32_t>(n, 8));
    EXPECT_EQ(e->first, 0u);
    EXPECT_EQ(e->used, static_cast<uint32_t>(n));
    // The slots follow a 36-byte header, 8 bytes each, so the third element is at offset 52.
    for (int i = 0; i < n; ++i) EXPECT_TRUE(load_desc(lb->head.val + 36 + 8 * i) == int_desc(i + 1));
  }
}

TEST_F(Construction, ListElementsAreDereferenced) {
  const Descriptor x = variable_holding(string("v"));
  const Addr args = push_args({null_desc(), x, int_desc(2)});
  ASSERT_EQ(make_list(2, args), SIG_RESULT);
  const Addr elems = arena_at<ListBlock>(slot(args, 0).val)->head.val;
  // The element must equal the descriptor stored at x.val, not the variable x itself; a later
  // assignment to x then leaves the list alone.
  EXPECT_TRUE(load_desc(elems + 36) == load_desc(x.val));
}

TEST_F(Construction, NoBlockSpaceIsARaisedStorageError) {
  exhaust_block_region();
  EXPECT_EQ(make_list(0, push_args({null_desc()})), SIG_FAIL);
  EXPECT_EQ(vm.error_number, -307);
  const Descriptor point = procedure("point", 2, DYNAMIC_RECORD);
  EXPECT_EQ(make_record(0, push_args({point})), SIG_FAIL);
  EXPECT_EQ(vm.error_number, -307);
}

// Slot 0 carries the constructor on entry and the new record on return. The constructor's field
// count, not the argument count, fixes the size of the record.
TEST_F(Construction, RecordsTakeTheirFieldsFromTheArguments) {
  const Descriptor c = procedure("triple", 3, DYNAMIC_RECORD);
  const Descriptor x = variable_holding(int_desc(10));
  // One argument leaves the other two fields null, five arguments lose the last two, and none
  // gives three nulls. The variable x arrives in its field as its value, 10.
  struct Case {
    std::vector<Descriptor> args;
    std::vector<Descriptor> fields;
  } cases[] = {
      {{int_desc(1)}, {int_desc(1), null_desc(), null_desc()}},
      {{int_desc(1), x, int_desc(3), int_desc(4), int_desc(5)}, {int_desc(1), int_desc(10), int_desc(3)}},
      {{}, {null_desc(), null_desc(), null_desc()}},
  };
  for (const Case& k : cases) {
    std::vector<Descriptor> slots{c};
    slots.insert(slots.end(), k.args.begin(), k.args.end());
    const Addr args = push_args(slots);
    ASSERT_EQ(make_record(static_cast<int>(k.args.size()), args), SIG_RESULT);
    const Descriptor r = slot(args, 0);
    ASSERT_EQ(r.tag, TAG_RECORD);
    const RecordBlock* rb = arena_at<RecordBlock>(r.val);
    EXPECT_TRUE(rb->constructor == c);
    // Three fields take 16 + 24 = 40 bytes, whatever the number of arguments.
    EXPECT_EQ(rb->size, 16u + 8 * 3);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_TRUE(load_desc(r.val + 16 + 8 * i) == k.fields[i]) << i;
  }
}

class FieldReference : public Construction {
 protected:
  void SetUp() override {
    Construction::SetUp();
    // The field table has one row for each field number and one column for each record type. The
    // static_count values 1 and 2 set below select the columns of point and pair: row y holds 1
    // and 0, so y is the second field of point and the first of pair.
    icode.lay_out();
    point = procedure("point", 2, DYNAMIC_RECORD);
    arena_at<ProcBlock>(point.val)->static_count = 1;
    pair = procedure("pair", 1, DYNAMIC_RECORD);
    arena_at<ProcBlock>(pair.val)->static_count = 2;
  }
  // r.f: SIG_RESULT with the field variable in *out, or SIG_FAIL.
  int reference(Descriptor r, int32_t field, Descriptor* out = nullptr) {
    // Slot 0 receives the field variable, slot 1 holds the record or a variable containing it, and
    // slot 2 holds the field number.
    const Addr args = push_args({null_desc(), r, int_desc(field)});
    const int signal = field_ref(2, args);
    if (out) *out = slot(args, 0);
    return signal;
  }
  FakeIcode icode;
  Descriptor point, pair;
};

TEST_F(FieldReference, ProducesAnAssignableField) {
  const Descriptor p = record(point, {int_desc(1), int_desc(2)});
  Descriptor y;
  ASSERT_EQ(reference(variable_holding(p), 1, &y), SIG_RESULT);
  // The result points into the record block: 16 bytes of header plus 8 for the field before it,
  // hence offset 24.
  EXPECT_TRUE(y == var_desc(p.val + 16 + 8, record_field_offset(1)));
  // Assigning through the result must change the record in place, which shows that it is a
  // variable and not a copy of the field.
  ASSERT_EQ(doasgn(y, int_desc(20)), RC_OK);
  EXPECT_TRUE(load_desc(p.val + 24) == int_desc(20));

  const Descriptor q = record(pair, {string("first")});
  ASSERT_EQ(reference(q, 1, &y), SIG_RESULT);
  // The same field number 1 now leads to offset 16, since y is the only field of pair.
  EXPECT_TRUE(y == var_desc(q.val + 16, record_field_offset(0)));
}

TEST_F(FieldReference, ErrorsNameTheRecordOrTheValue) {
  const Descriptor q = record(pair, {null_desc()});
  // Field 0 is x, which pair lacks, and 2 is z, which neither record type has; 3 and -1 lie
  // outside the three known field numbers.
  for (int32_t f : {0, 2, 3, -1}) {
    EXPECT_EQ(reference(q, f), SIG_FAIL) << f;
    expect_error(207, q);
  }
  const Descriptor l = list(std::vector<Descriptor>{});
  EXPECT_EQ(reference(variable_holding(l), 0), SIG_FAIL);
  // The offending value is the list itself, not the variable through which it was passed.
  expect_error(107, l);
}

TEST_F(Construction, LimitTakesAPositiveInteger) {
  // A limit of zero fails quietly, whereas a negative one raises 205 and one that isn't numeric
  // raises 101.
  struct Case {
    Descriptor limit;
    int signal;
    int error;
  } cases[] = {
      {int_desc(3), SIG_RESULT, 0},  {real(2.0), SIG_RESULT, 0}, {variable_holding(string("4")), SIG_RESULT, 0},
      {int_desc(0), SIG_FAIL, 0},    {int_desc(-1), SIG_FAIL, 205}, {string("x"), SIG_FAIL, 101},
  };
  for (const Case& c : cases) {
    // Cleared for each case, since a quiet failure is recognised by the number staying 0.
    vm.error_number = 0;
    const Addr args = push_args({c.limit});
    EXPECT_EQ(limit_routine(0, args), c.signal);
    EXPECT_EQ(vm.error_number, c.error);
    if (c.error != 0) {
      EXPECT_EQ(same_value(vm.error_offender, c.limit), 1);
    }
    if (c.signal == SIG_RESULT) {
      // The converted limit is left in slot 0, so a real or a string must have become an integer
      // here.
      EXPECT_EQ(slot(args, 0).tag, TAG_INTEGER);
    }
  }
}

TEST_F(Construction, NullTestsProduceTheVariable) {
  // A successful test returns its operand undereferenced, so x and y must come back as variables
  // and not as null or 1.
  const Descriptor x = variable_holding(null_desc()), y = variable_holding(int_desc(1));
  Addr args = push_args({null_desc(), x});
  ASSERT_EQ(op_test_null(args), SIG_RESULT);
  EXPECT_TRUE(slot(args, 0) == x);
  EXPECT_EQ(op_test_nonnull(push_args({null_desc(), x})), SIG_FAIL);
  EXPECT_EQ(op_test_null(push_args({null_desc(), y})), SIG_FAIL);
  args = push_args({null_desc(), y});
  ASSERT_EQ(op_test_nonnull(args), SIG_RESULT);
  EXPECT_TRUE(slot(args, 0) == y);
  EXPECT_EQ(op_test_null(push_args({null_desc(), null_desc()})), SIG_RESULT);
  // An empty string is not null.
  EXPECT_EQ(op_test_nonnull(push_args({null_desc(), sdata.empty_string})), SIG_RESULT);
}

TEST_F(Construction, DereferenceProducesTheValue) {
  const Descriptor x = variable_holding(int_desc(5));
  const Addr args = push_args({null_desc(), x});
  ASSERT_EQ(op_deref_value(args), SIG_RESULT);
  EXPECT_TRUE(slot(args, 0) == int_desc(5));
  // A substring whose base has been shortened: error 205, no offending value.
  const Descriptor s = variable_holding(string("abc"));
  const Descriptor sub = substring_var(s, 3, 1);
  store_desc(s.val, string("a"));
  EXPECT_EQ(op_deref_value(push_args({null_desc(), sub})), SIG_FAIL);
  expect_error(-205, null_desc());
}

class Range : public GeneratorTest {
 protected:
  // The values i to j by k produces, and its final signal.
  std::vector<int32_t> values(Descriptor i, Descriptor j, Descriptor k, int* signal = nullptr) {
    std::vector<int32_t> seen;
    // The callback refers to the local vector, so every call installs its own before op_range
    // starts.
    resume_after_each([&](Descriptor v) {
      EXPECT_EQ(v.tag, TAG_INTEGER);
      seen.push_back(int_val(v));
    });
    const int s = op_range(push_args({null_desc(), i, j, k}));
    // SIG_FAIL ends both an exhausted range and a rejected one; only vm.error_number tells them
    // apart.
    if (signal) *signal = s;
    return seen;
  }
  using Values = std::vector<int32_t>;
};

TEST_F(Range, ProducesEachValueThenFails) {
  // The cases near the 32-bit limits check that stepping past the end doesn't wrap around: after 1
  // and 2^30 + 1 the next value would be 2^31 + 1, which doesn't fit, so the range must stop.
  struct Case {
    int32_t i, j, k;
    Values expected;
  } cases[] = {
      {1, 3, 1, {1, 2, 3}},
      {3, 1, 1, {}},
      {3, 1, -1, {3, 2, 1}},
      {1, 10, 4, {1, 5, 9}},
      {INT32_MAX - 1, INT32_MAX, 1, {INT32_MAX - 1, INT32_MAX}},
      {INT32_MIN + 1, INT32_MIN, -1, {INT32_MIN + 1, INT32_MIN}},
      {1, INT32_MAX, 1 << 30, {1, (1 << 30) + 1}},
      {INT32_MAX, INT32_MAX, INT32_MAX, {INT32_MAX}},
      {0, INT32_MIN, INT32_MIN, {0, INT32_MIN}},
  };
  for (const Case& c : cases) {
    int signal = 0;
    EXPECT_EQ(values(int_desc(c.i), int_desc(c.j), int_desc(c.k), &signal), c.expected) << c.i << " " << c.j;
    EXPECT_EQ(signal, SIG_FAIL);
  }
  // The bounds are converted first: "2" becomes 2 and 3.5 becomes 3.
  EXPECT_EQ(values(string("2"), real(3.5), int_desc(1)), (Values{2, 3}));
}

TEST_F(Range, ConvertsInOrderAndRejectsAZeroStep) {
  const Descriptor a = string("a"), b = string("b");
  int signal = 0;
  // All three operands are bad here, and the first is the one reported. Repairing them one at a
  // time moves the error to the second bound and then to the step, so a zero step is noticed only
  // once both bounds have converted.
  EXPECT_EQ(values(a, b, int_desc(0), &signal), Values{});
  EXPECT_EQ(signal, SIG_FAIL);
  EXPECT_EQ(vm.error_number, 101);
  EXPECT_EQ(text_of(vm.error_offender), "a");
  values(int_desc(1), b, int_desc(0));
  EXPECT_EQ(text_of(vm.error_offender), "b");
  values(int_desc(1), int_desc(2), int_desc(0));
  EXPECT_EQ(vm.error_number, 211);
  EXPECT_TRUE(vm.error_offender == int_desc(0));
}

TEST_F(Range, PassesAnUnwindingSignalBack) {
  unwind_after_suspension();
  // The first suspension is answered by an unframe, and op_range must hand that signal to its
  // caller instead of going on to 2.
  EXPECT_EQ(op_range(push_args({null_desc(), int_desc(1), int_desc(3), int_desc(1)})), SIG_UNFRAME);
}
}  // namespace
