// The built-in image: the full image of every kind of value, as a new string.
#include "functions/image.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "interp/calling.h"
#include "runtime/image.h"
#include "tests/support/test_machine.h"
#include "tests/support/value_builders.h"

using namespace test_values;

namespace {
// Values are passed to the built-in through a small argument area in the arena, where slot 1 holds
// the argument and slot 0 receives the result. call_image stores the argument and returns the raw
// signal, which suits the failure and exit tests. image_of builds on it, expects success and reads
// back the text. The tables pair a value with the exact image it must give.
class Image : public ::testing::Test {
 protected:
  void SetUp() override {
    bring_up_test_machine();
    // The argument area belongs to the machine just brought up, so it must be reserved again after
    // each further bring-up.
    args_ = static_alloc(16);
  }

  int call_image(Descriptor v) {
    store_desc(arg_slot(args_, 1), v);
    return fn_image(args_);
  }
  std::string image_of(Descriptor v) {
    // The ASSERT macros need a function that returns void, so this helper uses EXPECT and goes on
    // after a mismatch.
    EXPECT_EQ(call_image(v), SIG_RESULT);
    const Descriptor result = load_desc(arg_slot(args_, 0));
    EXPECT_TRUE(is_string(result));
    return text_of(result);
  }

  Addr args_ = 0;
};

struct Case {
  const char* what;
  // The value is built when its row is reached, so filling the table allocates nothing in the
  // arena for that row.
  std::function<Descriptor()> make;
  std::string image;
};
}  // namespace

// Characters without a named escape and outside the range from space to ~ become a backslash and
// three octal digits: 200 is 3*64 + 1*8 + 0, written \310. Code 127 has a name, \d, and so is not
// written in octal. An apostrophe stays bare because the delimiter here is the double quote.
TEST_F(Image, StringsAreQuotedAndEscapedInFull) {
  const std::string forty(40, 'x');
  const Case cases[] = {
      {"a\"b", [] { return string("a\"b"); }, R"("a\"b")"},
      {"byte 200", [] { return string("\xc8"); }, R"("\310")"},
      {"empty", [] { return string(""); }, R"("")"},
      {"apostrophe", [] { return string("'"); }, R"("'")"},
      {"named escapes", [] { return string("\b\t\n\v\f\r\x1b\x7f\\"); }, R"("\b\t\n\v\f\r\e\d\\")"},
      {"octal escapes", [] { return string(std::string("\0\x01\x1f\x80\xff", 5)); }, R"("\000\001\037\200\377")"},
      {"printable ends", [] { return string(" ~"); }, R"(" ~")"},
      {"40 characters", [&] { return string(forty); }, "\"" + forty + "\""},
  };
  for (const Case& c : cases) EXPECT_EQ(image_of(c.make()), c.image) << c.what;
}

// Csets are delimited by apostrophes, so there the apostrophe is escaped and the double quote is
// not. A keyword name is given only for the predefined cset itself: a computed cset with the same
// ten digits is spelled out. In a file name the newline is escaped but the quotes are kept.
TEST_F(Image, EveryKindOfValue) {
  // The constructor and the record share this block, from which the record's image takes its name.
  const Descriptor point = procedure("point", 2, DYNAMIC_RECORD);
  const Case cases[] = {
      {"null", [] { return null_desc(); }, "&null"},
      {"integer", [] { return int_desc(-2147483647 - 1); }, "-2147483648"},
      {"real", [] { return real(1e20); }, "1.e20"},
      {"real fraction", [] { return real(-0.5); }, "-0.5"},
      {"cset of a quote", [] { return cset("\""); }, R"('"')"},
      {"cset of an apostrophe", [] { return cset("'"); }, R"('\'')"},
      {"cset in order", [] { return cset("cab\n"); }, R"('\nabc')"},
      {"empty cset", [] { return cset(""); }, "''"},
      {"computed digits", [] { return cset("0123456789"); }, "'0123456789'"},
      {"&digits", [] { return block_desc(TAG_CSET, sdata.digits_cset); }, "&digits"},
      {"&ascii", [] { return block_desc(TAG_CSET, sdata.ascii_cset); }, "&ascii"},
      {"&cset", [] { return block_desc(TAG_CSET, sdata.all_cset); }, "&cset"},
      {"&lcase", [] { return block_desc(TAG_CSET, sdata.lcase_cset); }, "&lcase"},
      {"&ucase", [] { return block_desc(TAG_CSET, sdata.ucase_cset); }, "&ucase"},
      {"&input", [] { return block_desc(TAG_FILE, sdata.input_file); }, "&input"},
      {"&output", [] { return block_desc(TAG_FILE, sdata.output_file); }, "&output"},
      {"&errout", [] { return block_desc(TAG_FILE, sdata.errout_file); }, "&errout"},
      {"file", [] { return file("my \"log\"\n"); }, R"(file(my "log"\n))"},
      {"built-in", [] { return procedure("write", -1, DYNAMIC_BUILTIN); }, "function write"},
      {"procedure", [] { return procedure("p", 2, 3); }, "procedure p"},
      {"record constructor", [&] { return point; }, "record constructor point"},
      {"list", [] { return list(std::vector<Descriptor>{int_desc(1), int_desc(2)}); }, "list(2)"},
      {"empty list", [] { return list(std::vector<Descriptor>{}); }, "list(0)"},
      {"table", [] {
         const Descriptor t = table();
         table_insert(t, int_desc(1), 1, int_desc(2));
         return t;
       }, "table(1)"},
      {"set", [] { return set(3); }, "set(3)"},
      {"record", [&] { return record(point, {int_desc(1), int_desc(2)}); }, "record point(2)"},
      {"co-expression", [] { return coexpr(3, 2); }, "co-expression #3 (2)"},
      {"external", [] { return external(12); }, "external(12)"},
  };
  for (const Case& c : cases) EXPECT_EQ(image_of(c.make()), c.image) << c.what;
}

// Unlike strings and file names, a procedure name is copied as it stands, quote and backslash
// included.
TEST_F(Image, ProcedureNamesAreNotEscaped) {
  EXPECT_EQ(image_of(procedure("a\"b\\", 0, 0)), "procedure a\"b\\");
}

TEST_F(Image, TakesExactlyItsLengthOfStringSpace) {
  const Descriptor s = string("tab\there");
  const Addr before = vm.string_region.free;
  EXPECT_EQ(image_of(s), R"("tab\there")");
  // The source has 8 characters. The tab grows to two and the quotes add two more, which makes 11,
  // with no spare space left reserved.
  EXPECT_EQ(vm.string_region.free, before + 11);
}

TEST_F(Image, FailsWhenStringSpaceIsShortAndErrorsConvert) {
  bring_up_test_machine({.str_size = 50});
  // The area reserved in SetUp belonged to the previous machine.
  args_ = static_alloc(16);
  const Descriptor s = string(std::string(40, 'x'));  // its image needs 42 of the 10 left
  vm.proc_frame = 0x100;                              // as if a program were running
  // A value of 1 lets one error turn into failure. The call uses it up, so the keyword reads 0
  // afterwards, while the error number stays available.
  arena_at<KeywordVarBlock>(sdata.kw_error)->value = int_desc(1);
  EXPECT_EQ(call_image(s), SIG_FAIL);
  EXPECT_EQ(vm.error_number, -306);
  EXPECT_TRUE(keyword_value(sdata.kw_error) == int_desc(0));
  // The frame address was made up, so it is cleared before anything else can use it.
  vm.proc_frame = 0;
}

using ImageDeathTest = Image;

// EXPECT_EXIT runs each call in a child process, so the exit does not end the test run. A variable
// is refused even though it holds an integer, so callers must pass the value itself. The address
// 0x2000 is arbitrary, because the tag alone has to lead to the error.
TEST_F(ImageDeathTest, ValuesWithoutAnImageAreInternalErrors) {
  const Descriptor variable = variable_holding(int_desc(1));
  EXPECT_EXIT(call_image(variable), ::testing::ExitedWithCode(1), "image: unknown type\\.");
  EXPECT_EXIT(call_image(block_desc(TAG_TABLE_ELEM, 0x2000)), ::testing::ExitedWithCode(1),
              "image: unknown type\\.");
  EXPECT_EXIT(call_image(block_desc(pointer_tag(40), 0x2000)), ::testing::ExitedWithCode(1),
              "image: unknown type\\.");
}
