// Conversions of values in the arena.
#include "runtime/convert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "runtime/scratch.h"
#include "tests/support/test_machine.h"
#include "tests/support/value_builders.h"

using namespace test_values;

namespace {
// Each test builds values in the arena of a freshly brought-up machine, converts them, and checks
// both the returned code and what was written. Results come back in three ways: through an out
// parameter, by overwriting the descriptor, or as an address into a buffer the caller supplies.
// Text and bit sets placed in such a buffer last only until it is used again. Where allocation
// matters, a test compares the free pointer of a region before and after the call, so it takes the
// snapshot after building its input.
class Conversion : public ::testing::Test {
 protected:
  void SetUp() override { bring_up_test_machine(); }
};

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
}  // namespace

// Reals lose their fraction toward zero, so 3.7 gives 3 and -3.7 gives -3, and a whole part
// outside 32 bits fails. Strings may denote a real and then follow the same rule: "-2147483648"
// parses as a real but still fits as an integer, while "1e10" does not. A cset is read as its
// characters in ascending order, so '21' becomes "12" and then 12.
TEST_F(Conversion, ToInteger) {
  struct Case {
    const char* what;
    std::function<Descriptor()> make;
    int result;
    int32_t value;
  };
  const Case cases[] = {
      {"integer", [] { return int_desc(-7); }, TC_INTEGER, -7},
      {"real 3.7", [] { return real(3.7); }, TC_INTEGER, 3},
      {"real -3.7", [] { return real(-3.7); }, TC_INTEGER, -3},
      {"real 2147483647.0", [] { return real(2147483647.0); }, TC_INTEGER, 2147483647},
      {"real -2147483648.0", [] { return real(-2147483648.0); }, TC_INTEGER, INT32_MIN},
      {"real 2147483648.0", [] { return real(2147483648.0); }, CV_FAILED, 0},
      {"real -2147483649.0", [] { return real(-2147483649.0); }, CV_FAILED, 0},
      {"real nan", [] { return real(NaN); }, CV_FAILED, 0},
      {"real inf", [] { return real(INF); }, CV_FAILED, 0},
      {"string ' 12 '", [] { return string(" 12 "); }, TC_INTEGER, 12},
      {"string '3.7'", [] { return string("3.7"); }, TC_INTEGER, 3},
      {"string '-3.7'", [] { return string("-3.7"); }, TC_INTEGER, -3},
      {"string '16rFF'", [] { return string("16rFF"); }, TC_INTEGER, 255},
      {"string '2147483648'", [] { return string("2147483648"); }, CV_FAILED, 0},
      {"string '-2147483648'", [] { return string("-2147483648"); }, TC_INTEGER, INT32_MIN},
      {"string '1e10'", [] { return string("1e10"); }, CV_FAILED, 0},
      {"string 'x'", [] { return string("x"); }, CV_FAILED, 0},
      {"empty string", [] { return string(""); }, CV_FAILED, 0},
      {"cset '21'", [] { return cset("21"); }, TC_INTEGER, 12},
      {"cset 'ba'", [] { return cset("ba"); }, CV_FAILED, 0},
      {"null", [] { return null_desc(); }, CV_FAILED, 0},
      {"list", [] { return list(std::vector<Descriptor>{int_desc(1)}); }, CV_FAILED, 0},
  };
  for (const Case& c : cases) {
    int32_t out = 99;
    EXPECT_EQ(to_integer(c.make(), &out), c.result) << c.what;
    // In the failing rows the value 0 is only a filler, because the out parameter is checked on
    // success alone.
    if (c.result == TC_INTEGER) {
      EXPECT_EQ(out, c.value) << c.what;
    }
  }
}

// to_numeric keeps the kind that the value denotes, whereas to_real reports TC_REAL for whatever
// is numeric. "2147483648" is one past the largest integer and therefore becomes a real. "-2r101"
// is base 2: 4 + 0 + 1, negated to -5.
TEST_F(Conversion, ToRealAndToNumeric) {
  struct Case {
    const char* what;
    std::function<Descriptor()> make;
    int numeric;  // result of to_numeric
    double value;
  };
  const Case cases[] = {
      {"integer", [] { return int_desc(5); }, TC_INTEGER, 5},
      {"real", [] { return real(2.5); }, TC_REAL, 2.5},
      {"string '12'", [] { return string("12"); }, TC_INTEGER, 12},
      {"string '12.5'", [] { return string("12.5"); }, TC_REAL, 12.5},
      {"string '1e3'", [] { return string("1e3"); }, TC_REAL, 1000.0},
      {"string '2147483648'", [] { return string("2147483648"); }, TC_REAL, 2147483648.0},
      {"string '-2r101'", [] { return string("-2r101"); }, TC_INTEGER, -5},
      {"cset '21'", [] { return cset("21"); }, TC_INTEGER, 12},
      {"cset '.5'", [] { return cset(".5"); }, TC_REAL, 0.5},
      {"string 'abc'", [] { return string("abc"); }, CV_FAILED, 0},
      {"null", [] { return null_desc(); }, CV_FAILED, 0},
      {"file", [] { return block_desc(TAG_FILE, sdata.input_file); }, CV_FAILED, 0},
  };
  for (const Case& c : cases) {
    const Descriptor d = c.make();
    NumericValue n{};
    // A mismatch ends the test here, since the checks below choose the field of n to read by
    // is_integer.
    ASSERT_EQ(to_numeric(d, &n), c.numeric) << c.what;
    double x = -1;
    EXPECT_EQ(to_real(d, &x), c.numeric == CV_FAILED ? CV_FAILED : int{TC_REAL}) << c.what;
    if (c.numeric == CV_FAILED) continue;
    EXPECT_EQ(n.is_integer, c.numeric == TC_INTEGER) << c.what;
    // The conditional turns the integer into a double, which holds every 32-bit integer exactly,
    // so comparing for equality is sound.
    EXPECT_EQ(n.is_integer ? n.integer : n.real, c.value) << c.what;
    EXPECT_EQ(x, c.value) << c.what;
  }
}

TEST_F(Conversion, NumericOfAnIntegerStringAllocatesNothing) {
  // Building the string may itself take string space, so it has to come before the regions are
  // copied.
  const Descriptor d = string("  -42 ");
  const Region strings = vm.string_region, blocks = vm.block_region;
  NumericValue n{};
  EXPECT_EQ(to_numeric(d, &n), TC_INTEGER);
  EXPECT_EQ(n.integer, -42);
  EXPECT_EQ(vm.string_region.free, strings.free);
  EXPECT_EQ(vm.block_region.free, blocks.free);
}

TEST_F(Conversion, ToStringOfEachConvertibleType) {
  struct Case {
    const char* what;
    std::function<Descriptor()> make;
    std::string text;
  };
  std::string all(256, '\0');
  // The characters stand in ascending code order, zero byte included, which is the order in which
  // a cset is written out. The text of the full cset must therefore equal this string, all 256
  // characters of it.
  for (int c = 0; c < 256; ++c) all[static_cast<size_t>(c)] = static_cast<char>(c);
  const Case cases[] = {
      {"0", [] { return int_desc(0); }, "0"},
      {"-17", [] { return int_desc(-17); }, "-17"},
      {"max", [] { return int_desc(INT32_MAX); }, "2147483647"},
      {"min", [] { return int_desc(INT32_MIN); }, "-2147483648"},
      {"real 1e20", [] { return real(1e20); }, "1.e20"},
      {"real -0.5", [] { return real(-0.5); }, "-0.5"},
      {"real inf", [] { return real(INF); }, "inf"},
      {"cset 'ba'", [] { return cset("ba"); }, "ab"},
      {"empty cset", [] { return cset(""); }, ""},
      {"every character", [&] { return cset(all); }, all},
      {"&digits", [] { return block_desc(TAG_CSET, sdata.digits_cset); }, "0123456789"},
  };
  for (const Case& c : cases) {
    ConvBuffer buf;
    Descriptor d = c.make();
    ASSERT_EQ(to_string(&d, buf.addr()), CV_CONVERTED) << c.what;
    ASSERT_TRUE(is_string(d)) << c.what;
    EXPECT_EQ(text_of(d), c.text) << c.what;
    // In the buffer, followed by a zero byte.
    EXPECT_GE(d.val, buf.addr());
    // The terminating zero may sit no further than the last byte of the buffer. For the cset of
    // all 256 characters this means a buffer of at least 257 bytes.
    EXPECT_LE(d.val + str_len(d), buf.addr() + CONV_BUFFER_SIZE - 1);
    EXPECT_EQ(load8(d.val + str_len(d)), 0) << c.what;
  }
}

// Integer text is aligned to the right: the zero takes the last byte and the five digits of 12345
// the five before it. Callers must read from d.val, not from the start of the buffer.
TEST_F(Conversion, IntegerDigitsEndAtTheEndOfTheBuffer) {
  ConvBuffer buf;
  Descriptor d = int_desc(12345);
  ASSERT_EQ(to_string(&d, buf.addr()), CV_CONVERTED);
  EXPECT_EQ(d.val, buf.addr() + CONV_BUFFER_SIZE - 1 - 5);
}

// A string keeps its descriptor and the buffer is not used for it. After a failure the descriptor
// is also intact, so a caller can still report the original value as the offender.
TEST_F(Conversion, ToStringLeavesStringsAndOtherTypesAlone) {
  ConvBuffer buf;
  const Descriptor s = string("abc");
  Descriptor d = s;
  EXPECT_EQ(to_string(&d, buf.addr()), CV_UNCHANGED);
  EXPECT_TRUE(d == s);
  for (Descriptor other : {null_desc(), list(std::vector<Descriptor>{}), block_desc(TAG_FILE, sdata.output_file)}) {
    d = other;
    EXPECT_EQ(to_string(&d, buf.addr()), CV_FAILED);
    EXPECT_TRUE(d == other);
  }
}

TEST_F(Conversion, RealTextReadsBackAsTheSameReal) {
  ConvBuffer buf;
  Descriptor d = real(1.0e20);
  ASSERT_EQ(to_string(&d, buf.addr()), CV_CONVERTED);
  EXPECT_EQ(text_of(d), "1.e20");
  double x = 0;
  // d still points into buf, so the text must be read back before another conversion reuses the
  // buffer.
  ASSERT_EQ(to_real(d, &x), TC_REAL);
  EXPECT_EQ(x, 1.0e20);
}

// A cset yields the address of its own bits, while other convertible values are turned into text
// whose characters are set in the supplied buffer. Callers must therefore use the returned address
// and not assume that the result is in their buffer.
TEST_F(Conversion, ToCset) {
  ConvBuffer bitbuf;
  const Addr bit_buffer = bitbuf.addr();
  // Scanning the codes upward lists each member once and in order, so "hello" reads back as
  // "ehlo".
  auto members = [](Addr bits) {
    std::string m;
    for (uint32_t c = 0; c < 256; ++c)
      if (bits_member(bits, c)) m += static_cast<char>(c);
    return m;
  };

  const Descriptor c = cset("xyz");
  Addr bits = 0;
  ASSERT_EQ(to_cset(c, &bits, bit_buffer), TC_CSET);
  EXPECT_EQ(bits, cset_bits(c.val));  // its own bits, nothing copied

  std::memset(arena_range(bit_buffer, CSET_BYTES), 0xFF, CSET_BYTES);  // cleared first
  ASSERT_EQ(to_cset(string("hello"), &bits, bit_buffer), TC_CSET);
  EXPECT_EQ(bits, bit_buffer);
  EXPECT_EQ(members(bits), "ehlo");
  // The buffer still holds the bits of "hello". Only the digits 1 and 2 of 1121 may remain, which
  // shows that each conversion starts from an empty set.
  ASSERT_EQ(to_cset(int_desc(1121), &bits, bit_buffer), TC_CSET);
  EXPECT_EQ(members(bits), "12");
  ASSERT_EQ(to_cset(real(-1.5), &bits, bit_buffer), TC_CSET);
  EXPECT_EQ(members(bits), "-.15");
  // An empty string is a valid empty cset, not a failure.
  ASSERT_EQ(to_cset(string(""), &bits, bit_buffer), TC_CSET);
  EXPECT_EQ(members(bits), "");
  EXPECT_EQ(to_cset(null_desc(), &bits, bit_buffer), CV_FAILED);
  EXPECT_EQ(to_cset(block_desc(TAG_FILE, sdata.input_file), &bits, bit_buffer), CV_FAILED);
}

// Valid positions run from 1 to n + 1, and p of zero or less counts from the right as n + 1 + p.
// With n = 5, 0 gives 6, -5 gives 1 and -6 would give 0, which fails. With the largest n, p = 0
// would give 2147483648, too large for the result.
TEST(ToPosition, CountsFromEitherEnd) {
  struct Case {
    int32_t p;
    uint32_t n;
    int32_t position;
  };
  const Case cases[] = {
      {0, 5, 6},  {-1, 5, 5}, {-5, 5, 1},         {-6, 5, CV_FAILED}, {1, 5, 1},
      {6, 5, 6},  {7, 5, CV_FAILED}, {0, 0, 1},   {1, 0, 1},          {-1, 0, CV_FAILED},
      {2, 0, CV_FAILED}, {INT32_MAX, 5, CV_FAILED}, {INT32_MIN, 5, CV_FAILED},
      {INT32_MIN, 0x7FFFFFFF, CV_FAILED}, {0, 0x7FFFFFFF, CV_FAILED},  // past the 32-bit range
      {-0x7FFFFFFF, 0x7FFFFFFF, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(to_position(c.p, c.n), c.position) << c.p << " in " << c.n;
}

// Up to 256 characters go into the buffer together with their zero byte. The new length counts
// that zero, so even an empty string gets length 1.
TEST_F(Conversion, CStringOfAShortStringIsCopiedIntoTheBuffer) {
  for (size_t n : {0, 1, 256}) {
    ConvBuffer buf;
    const std::string text(n, 'q');
    Descriptor d = string(text);
    const Addr free_before = vm.string_region.free;
    ASSERT_EQ(to_c_string(&d, buf.addr()), RC_OK);
    EXPECT_EQ(d.val, buf.addr());
    EXPECT_EQ(str_len(d), n + 1);
    EXPECT_EQ(text_of(d), text + '\0');
    EXPECT_EQ(vm.string_region.free, free_before);
  }
}

// A string too long for the buffer is extended where it lies if it ends at the free pointer. Only
// the zero byte is added, so the region's free pointer ends up 301 bytes past the start.
TEST_F(Conversion, CStringOfALongStringAtTheFreeEndStaysInPlace) {
  ConvBuffer buf;
  const std::string text(300, 'z');
  Descriptor d = string(text);
  const Addr where = d.val;
  ASSERT_EQ(to_c_string(&d, buf.addr()), RC_OK);
  EXPECT_EQ(d.val, where);
  EXPECT_EQ(str_len(d), 301u);
  EXPECT_EQ(text_of(d), text + '\0');
  EXPECT_EQ(vm.string_region.free, where + 301);
}

TEST_F(Conversion, CStringOfALongStringElsewhereIsCopiedToTheEnd) {
  ConvBuffer buf;
  const std::string text(300, 'z');
  Descriptor d = string(text);
  string("later");  // the long string no longer ends at the free end
  const Addr end_before = vm.string_region.free;
  ASSERT_EQ(to_c_string(&d, buf.addr()), RC_OK);
  EXPECT_EQ(d.val, end_before);
  EXPECT_EQ(text_of(d), text + '\0');
  EXPECT_EQ(vm.string_region.free, end_before + 301);

  // A substring that ends inside the region's used part is copied too.
  Descriptor inner = str_desc(290, end_before);
  // inner covers the first 290 bytes of the 301-byte copy. A zero written right after it would
  // overwrite a character of that copy, so it too is copied to the free end.
  ASSERT_EQ(to_c_string(&inner, buf.addr()), RC_OK);
  EXPECT_EQ(inner.val, end_before + 301);
}

TEST_F(Conversion, CStringReportsShortStringSpace) {
  bring_up_test_machine({.str_size = 400});
  ConvBuffer buf;
  Descriptor d = string(std::string(300, 'a'));
  string("x");  // not at the free end: a copy of 301 bytes does not fit
  // The two strings leave 99 of the 400 bytes. The failed call must report the shortage without
  // having changed the descriptor.
  const Descriptor before = d;
  EXPECT_EQ(to_c_string(&d, buf.addr()), RC_ERROR);
  EXPECT_EQ(vm.error_number, -306);
  EXPECT_TRUE(d == before);
}

TEST_F(Conversion, MakeReal) {
  Descriptor r;
  ASSERT_EQ(make_real(-2.25, &r), RC_OK);
  EXPECT_EQ(r.tag, TAG_REAL);
  EXPECT_EQ(real_of(r), -2.25);
  EXPECT_EQ(block_kind(r.val), TC_REAL);

  // A heap of 20 bytes has room for one real block but not for two.
  bring_up_test_machine({.heap_size = 20});
  ASSERT_EQ(make_real(1.0, &r), RC_OK);
  const Descriptor untouched = r;
  // The failed allocation must leave r pointing to the first real, and its error number differs
  // from the one for string space.
  EXPECT_EQ(make_real(2.0, &r), RC_ERROR);
  EXPECT_EQ(vm.error_number, -307);
  EXPECT_TRUE(r == untouched);
}
