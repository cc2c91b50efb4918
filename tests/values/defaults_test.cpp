// Argument defaults: null takes the default, other values convert, and values
// that do not convert record the type error with themselves as offender.
#include "runtime/defaults.h"

#include <gtest/gtest.h>

#include "runtime/convert.h"
#include "runtime/scratch.h"
#include "tests/support/test_machine.h"
#include "tests/support/value_builders.h"

using namespace test_values;

namespace {
// Each default function takes its default for null and says so with RC_DEFAULTED, converts other
// values, and on failure returns RC_ERROR with an error number for the expected type. Only null
// counts as absent: an empty string is converted like any other value. The tests share the
// machine's recorded error, so expect_error both checks it and resets it before the next call.
class Defaults : public ::testing::Test {
 protected:
  void SetUp() override { bring_up_test_machine(); }

  void expect_error(int number, Descriptor offender) {
    EXPECT_EQ(vm.error_number, number);
    EXPECT_TRUE(vm.error_offender == offender);
    // Without this reset, a later call that fails but records nothing could pass on the old number
    // and offender, as with the two consecutive 101 checks on the same value.
    record_error(0, nullptr);
  }
};
}  // namespace

TEST_F(Defaults, Cset) {
  ConvBuffer buf;
  const Addr fallback = cset_bits(sdata.lcase_cset);
  Addr bits = 0;
  const Descriptor null = null_desc();
  // The default's own address is returned, so the buffer plays no part in this case.
  EXPECT_EQ(default_cset(&null, &bits, buf.addr(), fallback), RC_DEFAULTED);
  EXPECT_EQ(bits, fallback);

  const Descriptor empty = string("");  // not null
  EXPECT_EQ(default_cset(&empty, &bits, buf.addr(), fallback), RC_OK);
  EXPECT_EQ(bits, buf.addr());
  // The fallback contains 'a', so its absence shows that the empty string did not take the
  // default.
  EXPECT_FALSE(bits_member(bits, 'a'));

  const Descriptor s = string("q");
  EXPECT_EQ(default_cset(&s, &bits, buf.addr(), fallback), RC_OK);
  EXPECT_TRUE(bits_member(bits, 'q'));

  const Descriptor l = list(std::vector<Descriptor>{});
  EXPECT_EQ(default_cset(&l, &bits, buf.addr(), fallback), RC_ERROR);
  expect_error(104, l);
}

TEST_F(Defaults, File) {
  const Descriptor output = block_desc(TAG_FILE, sdata.output_file);
  Descriptor d = null_desc();
  EXPECT_EQ(default_file(&d, output), RC_DEFAULTED);
  EXPECT_TRUE(d == output);

  const Descriptor other = file("log");
  d = other;
  EXPECT_EQ(default_file(&d, output), RC_OK);
  EXPECT_TRUE(d == other);

  // Files are not converted from other types, so a string holding a name is still an error.
  d = string("log");
  EXPECT_EQ(default_file(&d, output), RC_ERROR);
  expect_error(105, d);
}

TEST_F(Defaults, LongAndInteger) {
  int32_t out = 0;
  Descriptor d = null_desc();
  EXPECT_EQ(default_long(&d, &out, 9), RC_DEFAULTED);
  EXPECT_EQ(out, 9);
  // default_long leaves d null and writes only to out, which lets default_integer meet the same
  // null. It, by contrast, stores its result over d.
  EXPECT_EQ(default_integer(&d, 9), RC_DEFAULTED);
  EXPECT_TRUE(d == int_desc(9));

  d = string(" 12 ");
  EXPECT_EQ(default_long(&d, &out, 9), RC_OK);
  EXPECT_EQ(out, 12);
  EXPECT_EQ(default_integer(&d, 9), RC_OK);
  EXPECT_TRUE(d == int_desc(12));

  d = real(-3.7);
  EXPECT_EQ(default_integer(&d, 9), RC_OK);
  EXPECT_TRUE(d == int_desc(-3));

  // 1e10 is numeric but lies outside the 32-bit range, so it fails like text that is no number.
  for (Descriptor bad : {string(""), string("x"), real(1e10), block_desc(TAG_FILE, sdata.input_file)}) {
    d = bad;
    EXPECT_EQ(default_long(&d, &out, 9), RC_ERROR);
    expect_error(101, bad);
    EXPECT_EQ(default_integer(&d, 9), RC_ERROR);
    EXPECT_TRUE(d == bad);
    expect_error(101, bad);
  }
}

// Success is reported with the codes of to_string, not RC_OK, so callers must tell an unchanged
// string from one converted into the buffer.
TEST_F(Defaults, String) {
  ConvBuffer buf;
  Descriptor d = null_desc();
  EXPECT_EQ(default_string(&d, buf.addr(), sdata.blank), RC_DEFAULTED);
  EXPECT_TRUE(d == sdata.blank);

  const Descriptor empty = string("");
  d = empty;
  EXPECT_EQ(default_string(&d, buf.addr(), sdata.blank), CV_UNCHANGED);
  EXPECT_TRUE(d == empty);

  d = int_desc(42);
  EXPECT_EQ(default_string(&d, buf.addr(), sdata.blank), CV_CONVERTED);
  EXPECT_EQ(text_of(d), "42");

  const Descriptor t = table();
  d = t;
  EXPECT_EQ(default_string(&d, buf.addr(), sdata.blank), RC_ERROR);
  expect_error(103, t);
}
