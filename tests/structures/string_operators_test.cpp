// Concatenation, size, csets, and substrings from subscripts and sections.
#include "operators/operators.h"
#include "runtime/convert.h"
#include "runtime/variables.h"
#include "tests/structures/structures_fixture.h"

namespace structures_test {
namespace {
using namespace test_values;

// Calls the string and cset operators directly and checks both the text they give and where it is
// stored. Operands that are numbers or csets are converted first. A subscript or section of a
// variable gives a substring variable that can be assigned through, while one of a plain value
// gives a string. Several checks compare addresses or the region's free mark, so the order in
// which strings are allocated is part of the test.
class StringOperatorsTest : public StructuresTest {
 protected:
  static std::string text(Descriptor s) {
    EXPECT_TRUE(is_string(s));
    return text_of(s);
  }
  static std::string members(Descriptor c) {
    EXPECT_EQ(c.tag, TAG_CSET);
    std::string m;
    // Codes are visited in ascending order, so the result does not depend on the order in which
    // the cset was written.
    for (uint32_t ch = 0; ch < 256; ++ch)
      if (bits_member(cset_bits(c.val), ch)) m += static_cast<char>(ch);
    return m;
  }
};

TEST_F(StringOperatorsTest, ConcatenationExtendsTheLatestStringInPlace) {
  const Descriptor s = string("ab");
  const Descriptor r = result_of(op_concat, {s, string("cd")});
  EXPECT_EQ(text(r), "abcd");
  EXPECT_NE(r.val, s.val);  // "cd" was allocated after "ab"

  const Descriptor u = string("uv");
  // u is now the last string in the region. The right operand below must be static, since a new
  // region string would end that and force a copy of both.
  const Addr free_before = vm.string_region.free;
  const Descriptor v = result_of(op_concat, {u, static_string("wx")});
  EXPECT_EQ(v.val, u.val);
  EXPECT_EQ(vm.string_region.free, free_before + 2);  // only the right operand was copied
  EXPECT_EQ(text(v), "uvwx");
  // v ends at the free mark, so it can grow again. The digits of 12 must not take region space
  // before the append, or the address would change.
  const Descriptor w = result_of(op_concat, {v, int_desc(12)});
  EXPECT_EQ(w.val, u.val);
  EXPECT_EQ(text(w), "uvwx12");
}

TEST_F(StringOperatorsTest, ConcatenationConvertsNumbersAndCsets) {
  EXPECT_EQ(text(result_of(op_concat, {int_desc(1), int_desc(2)})), "12");
  EXPECT_EQ(text(result_of(op_concat, {static_string(""), real(2.5)})), "2.5");
  // A cset becomes the string of its members in ascending order, so "ba" turns into "ab".
  EXPECT_EQ(text(result_of(op_concat, {cset("ba"), static_string("")})), "ab");
  // A converted left operand is copied even when the region ends where
  // its buffer would.
  const Descriptor r = result_of(op_concat, {int_desc(7), static_string("x")});
  EXPECT_TRUE(vm.string_region.contains(r.val));
}

TEST_F(StringOperatorsTest, ConcatenationSurvivesACollection) {
  gc_stress_mode = true;
  const Addr cell = stack_cell(string("a"));
  for (int i = 0; i < 20; ++i) {
    const Descriptor r = result_of(op_concat, {load_desc(cell), static_string("b")});
    // The result goes into the cell before the next allocation, which may collect and leave r out
    // of date.
    store_desc(cell, r);
    // This string follows the result in the region, so the next round cannot extend in place and
    // has to copy.
    const Descriptor garbage = string("garbage");
    (void)garbage;
  }
  EXPECT_EQ(text(load_desc(cell)), "a" + std::string(20, 'b'));
}

TEST_F(StringOperatorsTest, SizeOfEachKindOfValue) {
  struct Case {
    Descriptor x;
    int32_t size;
  };
  Descriptor counted = cset("abc");
  // The list counts 1 + 0 + 2 elements across its blocks. Numbers have the length of their text,
  // so -5 counts 2 with its sign.
  const Case cases[] = {
      {static_string(""), 0},
      {string("hello"), 5},
      {block_desc(TAG_CSET, sdata.all_cset), 256},
      {counted, 3},
      {list(Blocks{{int_desc(1)}, {}, {int_desc(2), int_desc(3)}}), 3},
      {record(procedure("r", 4, DYNAMIC_RECORD), {null_desc(), null_desc(), null_desc(), null_desc()}), 4},
      {coexpr(2, 17), 17},
      {int_desc(123), 3},
      {int_desc(-5), 2},
      {real(2.5), 3},
  };
  for (const Case& c : cases) EXPECT_EQ(result_of(op_size_of, {c.x}), int_desc(c.size));
  EXPECT_EQ(arena_at<CsetBlock>(counted.val)->count, 3);  // counted once, remembered
}

TEST_F(StringOperatorsTest, CsetOperatorsConvertTheirOperands) {
  EXPECT_EQ(members(result_of(op_cset_union, {static_string("abc"), static_string("cd")})), "abcd");
  // 5 becomes the cset of "5" and 56 that of "5" and "6", which share one member.
  EXPECT_EQ(members(result_of(op_cset_inter, {int_desc(5), int_desc(56)})), "5");
  EXPECT_EQ(members(result_of(op_cset_diff, {static_string("abc"), cset("b")})), "ac");
  const Descriptor none = result_of(op_cset_complement, {block_desc(TAG_CSET, sdata.all_cset)});
  EXPECT_EQ(members(none), "");
  EXPECT_EQ(result_of(op_size_of, {none}), int_desc(0));
  EXPECT_EQ(members(result_of(op_cset_complement, {result_of(op_cset_complement, {static_string("xy")})})), "xy");
}

TEST_F(StringOperatorsTest, SubscriptsOfAVariableAreSubstringVariables) {
  const Descriptor s = variable_holding(string("abc"));
  struct Case {
    int32_t i;
    uint32_t position;  // 0: fails
  };
  // A negative index counts from the end: -1 becomes 3 + 1 - 1 = 3. Index 0 stands for 4, just
  // past the last character, and fails as 4 does.
  for (const Case c : {Case{1, 1}, Case{3, 3}, Case{-1, 3}, Case{-3, 1}, Case{0, 0}, Case{4, 0}, Case{-4, 0}}) {
    Descriptor r;
    const int signal = call(op_subscript, {s, int_desc(c.i), null_desc()}, &r);
    if (c.position == 0) {
      EXPECT_EQ(signal, SIG_FAIL) << c.i;
      continue;
    }
    ASSERT_EQ(signal, SIG_RESULT) << c.i;
    ASSERT_EQ(r.tag, TAG_SUBSTR_VAR);
    const auto* v = arena_at<SubstrVarBlock>(r.val);
    EXPECT_EQ(v->position, c.position);
    EXPECT_EQ(v->length, 1u);
    // The base is the variable and not its string, which is what lets an assignment reach the
    // variable.
    EXPECT_EQ(v->base, s);
  }
  // Assigning through s[2] changes s.
  const Descriptor middle = result_of(op_subscript, {s, int_desc(2), null_desc()});
  EXPECT_EQ(doasgn(middle, static_string("x")), RC_OK);
  EXPECT_EQ(text(load_desc(s.val)), "axc");
}

TEST_F(StringOperatorsTest, SubscriptsOfValuesAreStrings) {
  const Descriptor abc = string("abc");
  const Descriptor r = result_of(op_subscript, {abc, int_desc(2), null_desc()});
  EXPECT_EQ(text(r), "b");
  EXPECT_EQ(r.val, abc.val + 1);  // shares the characters
  const Descriptor two = result_of(op_subscript, {int_desc(123), int_desc(2), null_desc()});
  EXPECT_EQ(text(two), "2");
  // The digits of 123 exist only as a conversion, so the result must have been given lasting space
  // in the region.
  EXPECT_TRUE(vm.string_region.contains(two.val));
  EXPECT_EQ(call(op_subscript, {int_desc(123), int_desc(4), null_desc()}), SIG_FAIL);
}

TEST_F(StringOperatorsTest, SectionsOrderTheirBoundsAndNestOnSubstringVariables) {
  const Descriptor s = variable_holding(string("abcdef"));
  auto section = [&](Descriptor x, int32_t i, int32_t j) {
    return result_of(op_section, {x, int_desc(i), int_desc(j), null_desc()});
  };
  auto value = [](Descriptor v) {
    EXPECT_EQ(deref(&v), RC_OK);
    return text(v);
  };
  EXPECT_EQ(value(section(s, 2, 2)), "");
  // Bounds are positions between characters, from 1 to 7 here, and 0 means 7. Bounds 3 and 1 are
  // swapped and enclose "ab"; -2 in the case below becomes 5.
  EXPECT_EQ(value(section(s, 3, 1)), "ab");
  EXPECT_EQ(value(section(s, 1, 0)), "abcdef");
  EXPECT_EQ(value(section(s, -2, 0)), "ef");
  EXPECT_EQ(call(op_section, {s, int_desc(1), int_desc(8), null_desc()}), SIG_FAIL);
  // A section of a substring variable is a substring variable on the same base.
  const Descriptor inner = section(section(s, 2, 6), 2, 4);
  ASSERT_EQ(inner.tag, TAG_SUBSTR_VAR);
  // The outer section starts at 2, and position 2 within it is 2 + 2 - 1 = 3 in the base.
  EXPECT_EQ(arena_at<SubstrVarBlock>(inner.val)->position, 3u);
  EXPECT_EQ(arena_at<SubstrVarBlock>(inner.val)->base, s);
  EXPECT_EQ(value(inner), "cd");
  // Three characters replace two, so the variable's string grows from six to seven.
  EXPECT_EQ(doasgn(inner, static_string("XYZ")), RC_OK);
  EXPECT_EQ(text(load_desc(s.val)), "abXYZef");
  // Sections of converted values are new strings.
  EXPECT_EQ(text(section(int_desc(12345), 2, 4)), "23");
}

}  // namespace
}  // namespace structures_test
