// Dereferencing and assignment through plain and trapped variables, and the
// value identity and string order they rely on.
#include "runtime/compare.h"
#include "runtime/variables.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;

// Checks how deref and doasgn follow a variable to its value. A plain variable is a stored
// descriptor; a trapped one is a block that says where to look: part of a string held by another
// variable, or a key of a table. Substring variables may be stacked, and an assignment through
// them rebuilds the string at the bottom, while one through a table variable inserts or replaces
// an element. Errors come back as RC_ERROR with a number and an offender; a malformed trapped
// variable ends the program.
class Variables : public EngineTest {
 protected:
  // deref overwrites its argument with the value, so it works on a copy and the caller's variable
  // can be read again.
  static Descriptor value_of(Descriptor var) {
    Descriptor d = var;
    EXPECT_EQ(deref(&d), RC_OK);
    return d;
  }
  static std::string string_of(Descriptor var) {
    const Descriptor d = value_of(var);
    EXPECT_TRUE(is_string(d));
    return text_of(d);
  }
  static void expect_recorded(int number, Descriptor offender) {
    EXPECT_EQ(vm.error_number, number);
    EXPECT_TRUE(vm.error_offender == offender);
  }
  static size_t table_size(Descriptor t) { return arena_at<TableBlock>(t.val)->size; }
  // The keys of the chain of the bucket for `hash`, in chain order.
  static std::vector<int32_t> chain_keys(Descriptor t, int32_t hash) {
    std::vector<int32_t> keys;
    Descriptor e = arena_at<TableBlock>(t.val)->buckets[hash_bucket(hash)];
    for (; e.tag == TAG_TABLE_ELEM; e = arena_at<TableElemBlock>(e.val)->next)
      keys.push_back(int_val(arena_at<TableElemBlock>(e.val)->key));
    return keys;
  }
};

TEST_F(Variables, PlainAndKeywordVariablesGiveTheirValues) {
  EXPECT_TRUE(value_of(variable_holding(int_desc(5))) == int_desc(5));
  EXPECT_TRUE(value_of(keyword_var(sdata.kw_pos)) == int_desc(1));
  Descriptor value = int_desc(3);
  EXPECT_EQ(deref(&value), RC_OK);  // values are left alone
  EXPECT_TRUE(value == int_desc(3));
}

TEST_F(Variables, SubstringVariablesDesignateCharactersOfTheirBase) {
  const Descriptor base = variable_holding(string("wxyz"));
  // Positions count from 1: length 2 at position 2 of "wxyz" is "xy", and position 2 of that is
  // "y". Position 5, just past the last character, is legal with length 0.
  const Descriptor inner = substring_var(base, 2, 2);
  EXPECT_EQ(string_of(inner), "xy");
  EXPECT_EQ(string_of(substring_var(inner, 2, 1)), "y");
  EXPECT_EQ(string_of(substring_var(base, 5, 0)), "");
}

TEST_F(Variables, SubstringOfAShortenedBaseIsOutOfRange) {
  const Descriptor base = variable_holding(string("wxyz"));
  // The range is checked when the variable is read as well: positions 3 and 4 fit "wxyz" but not
  // "wx".
  const Descriptor sub = substring_var(base, 3, 2);
  store_desc(base.val, string("wx"));
  Descriptor d = sub;
  EXPECT_EQ(deref(&d), RC_ERROR);
  expect_recorded(-205, null_desc());
  // A level in the middle of a chain that no longer fits is caught as well.
  store_desc(base.val, string("wxyz"));
  // inner covers "wx" only, so length 2 at position 2 runs past its end even though the whole base
  // has four characters.
  const Descriptor inner = substring_var(base, 1, 2);
  d = substring_var(inner, 2, 2);
  EXPECT_EQ(deref(&d), RC_ERROR);
  expect_recorded(-205, null_desc());
}

TEST_F(Variables, SubstringOfANonStringIsAnError) {
  Descriptor d = substring_var(variable_holding(int_desc(12345)), 1, 2);
  EXPECT_EQ(deref(&d), RC_ERROR);
  expect_recorded(103, int_desc(12345));
}

TEST_F(Variables, TableElementVariableSeesDefaultThenInsertedValue) {
  const Descriptor t = table(int_desc(-1));
  table_insert(t, int_desc(1), 1, string("one"));
  const Descriptor absent = table_elem_var(t, int_desc(38), 38);  // same bucket as key 1
  // Reading an absent key gives the default without inserting it. The next deref looks the key up
  // again, so the later insertion shows through the same variable.
  EXPECT_TRUE(value_of(absent) == int_desc(-1));
  EXPECT_EQ(table_size(t), 1u);
  table_insert(t, int_desc(38), 38, int_desc(99));
  EXPECT_TRUE(value_of(absent) == int_desc(99));
}

TEST_F(Variables, AssignmentToAPlainVariableStoresTheValue) {
  const Descriptor x = variable_holding(null_desc());
  EXPECT_EQ(doasgn(x, int_desc(7)), RC_OK);
  EXPECT_TRUE(load_desc(x.val) == int_desc(7));
  EXPECT_EQ(vm.gc_temp_count, 0);
}

TEST_F(Variables, AssignmentToASubstringRebuildsTheBase) {
  const Descriptor base = variable_holding(string("wxyz"));
  const Descriptor sub = substring_var(base, 2, 2);
  // Positions 2 and 3 give way to "abc", so "w" + "abc" + "z" results. The variable keeps its
  // position but takes the new length, and so goes on designating the text just assigned.
  EXPECT_EQ(doasgn(sub, string("abc")), RC_OK);
  EXPECT_EQ(string_of(base), "wabcz");
  EXPECT_EQ(arena_at<SubstrVarBlock>(sub.val)->length, 3u);
  EXPECT_EQ(arena_at<SubstrVarBlock>(sub.val)->position, 2u);
  EXPECT_EQ(string_of(sub), "abc");
  EXPECT_TRUE(vm.string_region.contains(load_desc(base.val).val));
  // A value that is not a string is converted; a variable is dereferenced.
  EXPECT_EQ(doasgn(sub, variable_holding(int_desc(42))), RC_OK);
  EXPECT_EQ(string_of(base), "w42z");
  EXPECT_EQ(vm.gc_temp_count, 0);
}

TEST_F(Variables, AssignmentThroughNestedSubstringsReachesTheOutermostBase) {
  const Descriptor base = variable_holding(string("abcdef"));
  const Descriptor inner = substring_var(base, 2, 4);  // bcde
  // Position 2 of inner is position 3 of base, so "cd" is replaced there; inner has to grow from 4
  // to 5 characters to go on covering the new text.
  const Descriptor outer = substring_var(inner, 2, 2);  // cd
  EXPECT_EQ(doasgn(outer, string("XYZ")), RC_OK);
  EXPECT_EQ(string_of(base), "abXYZef");
  EXPECT_EQ(string_of(inner), "bXYZe");
  EXPECT_EQ(string_of(outer), "XYZ");
}

TEST_F(Variables, AssignmentToASubstringOfASubjectGoesThroughItsCheck) {
  set_keyword(sdata.kw_subject, string("hello"));
  // Assigning to &subject sets &pos back to 1; starting from 4 makes that visible.
  set_keyword(sdata.kw_pos, int_desc(4));
  EXPECT_EQ(doasgn(substring_var(keyword_var(sdata.kw_subject), 1, 1), string("J")), RC_OK);
  EXPECT_EQ(text_of(keyword(sdata.kw_subject)), "Jello");
  EXPECT_TRUE(keyword(sdata.kw_pos) == int_desc(1));
}

TEST_F(Variables, FailedSubstringAssignmentsChangeNothing) {
  const Descriptor base = variable_holding(string("wxyz"));
  const Descriptor sub = substring_var(base, 3, 2);
  const Descriptor shorter = string("wx");
  store_desc(base.val, shorter);
  EXPECT_EQ(doasgn(sub, string("q")), RC_ERROR);
  expect_recorded(-205, null_desc());
  EXPECT_TRUE(load_desc(base.val) == shorter);

  const Descriptor l = list(std::vector<Descriptor>{});
  // The base is still too short here, yet the error is 103 for the list: the new value is
  // converted before the base is examined.
  EXPECT_EQ(doasgn(sub, l), RC_ERROR);
  expect_recorded(103, l);
  store_desc(base.val, int_desc(5));
  EXPECT_EQ(doasgn(sub, string("q")), RC_ERROR);
  expect_recorded(103, int_desc(5));
  EXPECT_EQ(vm.gc_temp_count, 0);
}

TEST_F(Variables, AssignmentToAnAbsentKeyInsertsTheTrappedBlock) {
  const Descriptor t = table();
  const Descriptor first = table_elem_var(t, string("k"), 5);
  const Descriptor second = table_elem_var(t, string("k"), 5);
  EXPECT_EQ(doasgn(first, int_desc(1)), RC_OK);
  EXPECT_EQ(table_size(t), 1u);
  // The trapped block itself has become the element in the table, so deref and doasgn must accept
  // a trapped variable whose block is already an element.
  EXPECT_EQ(block_kind(first.val), TC_TABLE_ELEM);
  EXPECT_TRUE(value_of(second) == int_desc(1));
  EXPECT_EQ(doasgn(first, int_desc(2)), RC_OK);  // replaces, size unchanged
  EXPECT_EQ(table_size(t), 1u);
  // The second variable finds the key present and stores into the element.
  EXPECT_EQ(doasgn(second, int_desc(3)), RC_OK);
  EXPECT_EQ(table_size(t), 1u);
  EXPECT_EQ(block_kind(second.val), TC_TABLE_ELEM_VAR);
  EXPECT_TRUE(value_of(first) == int_desc(3));
}

TEST_F(Variables, InsertionKeepsTheChainInHashOrder) {
  const Descriptor t = table();
  // Keys equal their hash numbers here, all in bucket 1, except the last
  // insertion, which repeats hash 38 with another key.
  for (int32_t h : {75, 1, 38, -8}) ASSERT_EQ(doasgn(table_elem_var(t, int_desc(h), h), null_desc()), RC_OK);
  // Hashes are ordered as signed numbers, so -8 comes first. A key whose hash is already present
  // goes behind the one there, hence 1000 between 38 and 75 below.
  EXPECT_EQ(chain_keys(t, 1), (std::vector<int32_t>{-8, 1, 38, 75}));
  ASSERT_EQ(doasgn(table_elem_var(t, int_desc(1000), 38), null_desc()), RC_OK);
  EXPECT_EQ(chain_keys(t, 1), (std::vector<int32_t>{-8, 1, 38, 1000, 75}));
  EXPECT_EQ(table_size(t), 5u);
}

TEST_F(Variables, IllegalTrappedVariablesAreInternalErrors) {
  Descriptor forged = block_desc(trapped_tag(TC_LIST), list(std::vector<Descriptor>{}).val);
  int status = 0;
  EXPECT_EQ(stderr_of_end([&] { deref(&forged); }, &status),
            "System error in startup code\nderef: illegal trapped variable\n");
  EXPECT_EQ(status, 1);
  EXPECT_EQ(stderr_of_end([&] { doasgn(forged, null_desc()); }),
            "System error in startup code\ndoasgn: illegal trapped variable\n");
}

TEST_F(Variables, ACycleOfForgedSubstringVariablesIsAnInternalError) {
  const Descriptor sub = substring_var(null_desc(), 1, 1);
  // The variable becomes its own base, so following bases never arrives at a plain variable; deref
  // has to stop by itself instead of looping.
  arena_at<SubstrVarBlock>(sub.val)->base = sub;
  Descriptor d = sub;
  EXPECT_EQ(stderr_of_end([&] { deref(&d); }), "System error in startup code\nderef: illegal trapped variable\n");
}

TEST_F(Variables, SameValue) {
  const Descriptor ab = string("ab");
  // Reals, strings and csets are the same when their contents match, even if built separately,
  // while two empty lists are different values. Types are not mixed: 1 and 1.0 differ. For empty
  // strings the address does not count.
  struct Case {
    Descriptor a, b;
    int same;
  } cases[] = {
      {int_desc(1), real(1.0), 0},
      {real(0.5), real(0.5), 1},
      {str_desc(0, 100), str_desc(0, 2000), 1},
      {ab, string("ab"), 1},
      {ab, string("abc"), 0},
      {cset("ab"), cset("ba"), 1},
      {cset("ab"), cset("a"), 0},
      {list(std::vector<Descriptor>{}), list(std::vector<Descriptor>{}), 0},
      {null_desc(), null_desc(), 1},
      {int_desc(2), int_desc(2), 1},
      {int_desc(2), string("2"), 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(same_value(cases[i].a, cases[i].b), cases[i].same) << "case " << i;
    EXPECT_EQ(same_value(cases[i].b, cases[i].a), cases[i].same) << "case " << i << " reversed";
  }
}

TEST_F(Variables, CompareStrings) {
  // Bytes are compared as unsigned, so \xC8 sorts after "z", and a string sorts after its own
  // proper prefix. The result is exactly -1, 0 or 1, which lets the reversed call be checked by
  // negation.
  struct Case {
    const char *a, *b;
    int order;
  } cases[] = {{"ab", "abc", -1}, {"b", "abc", 1}, {"abc", "abc", 0}, {"", "", 0}, {"\xC8", "z", 1}, {"", "a", -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(compare_strings(string(c.a), string(c.b)), c.order) << c.a << " " << c.b;
    EXPECT_EQ(compare_strings(string(c.b), string(c.a)), -c.order) << c.b << " " << c.a;
  }
}
}  // namespace
