// Hash numbers and the order of the 37-bucket chains.
#include "runtime/hashing.h"

#include <cmath>
#include <limits>

#include "functions/builtins.h"
#include "runtime/compare.h"
#include "tests/structures/structures_fixture.h"

namespace structures_test {
namespace {
using namespace test_values;

// Pins the numbers that hashing gives each kind of value, the bucket a number selects and the
// order of elements within a bucket. The first tests call hash_value and hash_bucket directly. The
// later ones fill real sets and tables through fn_insert, read a bucket straight from the arena
// with chain_of, and check the lookup routines against that order. The structures sit in stack
// cells and are reloaded from there for each call.
class HashingTest : public StructuresTest {};

TEST_F(HashingTest, StringsSumTheirFirstTenCharactersAndTheLowByteOfTheirLength) {
  EXPECT_EQ(hash_value(string("")), 0);
  EXPECT_EQ(hash_value(string("a")), 97 + 1);
  EXPECT_EQ(hash_value(string("\xff")), 255 + 1);  // characters are unsigned
  EXPECT_EQ(hash_value(string("abcdefghij")), 1015 + 10);
  // Characters past the tenth count only through the length.
  EXPECT_EQ(hash_value(string("abcdefghijXYZ")), 1015 + 13);
  // Lengths 3 and 259 have the same low 8 bits.
  const std::string long_text = "abc" + std::string(256, '\0');
  // The long text's first ten characters are a, b, c and seven NULs, so both sums are 294; adding
  // 3 gives 297 for both.
  EXPECT_EQ(hash_value(string("abc")), hash_value(string(long_text)));
}

TEST_F(HashingTest, NumbersHashToTheirIntegerPart) {
  EXPECT_EQ(hash_value(int_desc(-5)), -5);
  EXPECT_EQ(hash_value(int_desc(INT32_MIN)), INT32_MIN);
  EXPECT_EQ(hash_value(real(2.9)), 2);
  // Truncation is toward zero; rounding down would give -3.
  EXPECT_EQ(hash_value(real(-2.9)), -2);
  EXPECT_EQ(hash_value(real(-2147483648.0)), INT32_MIN);
  EXPECT_EQ(hash_value(real(2147483647.5)), INT32_MAX);
}

TEST_F(HashingTest, RealsBeyondThirtyTwoBitsWrapAndEqualRealsHashAlike) {
  // The integer part, 4294967303, is reduced modulo 2^32, which leaves 7.
  EXPECT_EQ(hash_value(real(4294967296.0 + 7.5)), 7);
  EXPECT_EQ(hash_value(real(2147483648.0)), INT32_MIN);
  EXPECT_EQ(hash_value(real(-4294967296.0 - 3.0)), -3);
  EXPECT_EQ(hash_value(real(1e300)), hash_value(real(1e300)));
  EXPECT_EQ(hash_value(real(std::numeric_limits<double>::infinity())), 0);
  EXPECT_EQ(hash_value(real(-std::numeric_limits<double>::infinity())), 0);
  EXPECT_EQ(hash_value(real(std::nan(""))), 0);
  // The two zeros compare equal but differ in their sign bit, so a hash of the raw bits would
  // separate them.
  EXPECT_EQ(hash_value(real(-0.0)), hash_value(real(0.0)));
}

TEST_F(HashingTest, CsetsXorTheirSixteenBitWordsSignExtended) {
  EXPECT_EQ(hash_value(cset("")), 0);
  EXPECT_EQ(hash_value(cset("\x01")), 2);       // character 1: bit 1 of word 0
  EXPECT_EQ(hash_value(cset("\x0f")), -32768);  // character 15: the top bit of word 0
  // Character 17 is bit 1 of word 1, so both words hold 2 and cancel.
  EXPECT_EQ(hash_value(cset("\x01\x11")), 0);   // characters 1 and 17 cancel
  EXPECT_EQ(hash_value(cset("a")), 1 << (97 % 16));
}

TEST_F(HashingTest, OtherValuesHashToTheirTypeCode) {
  EXPECT_EQ(hash_value(null_desc()), 0);
  EXPECT_EQ(hash_value(empty_list()), 7);
  EXPECT_EQ(hash_value(table()), 8);
  EXPECT_EQ(hash_value(set(0)), 15);
  EXPECT_EQ(hash_value(record(procedure("r", 0, DYNAMIC_RECORD), {})), 9);
  EXPECT_EQ(hash_value(procedure("p", 1, 0)), 6);
}

TEST_F(HashingTest, BucketsUseTheLowSixteenBitsUnsigned) {
  EXPECT_EQ(hash_bucket(37), 0u);
  // 65535 % 37 is 8; a signed remainder would be -1, which is no bucket index.
  EXPECT_EQ(hash_bucket(-1), 65535u % 37);
  EXPECT_EQ(hash_bucket(65536 + 5), 5u);
}

// The hash numbers and members of one bucket's chain, in chain order.
struct ChainEntry {
  int32_t hash;
  Descriptor member;
  Addr elem;
};
// Walks the links from the bucket's head to the null descriptor. The bucket array starts 8 bytes
// into a set and 16 into a table; an element has its hash at 4, its next link at 8 and its member
// or key at 16. These offsets must follow the block layouts.
std::vector<ChainEntry> chain_of(Descriptor structure, uint32_t bucket) {
  const Addr buckets = structure.val + (structure.tag == TAG_SET ? 8 : 16);
  std::vector<ChainEntry> entries;
  for (Descriptor d = load_desc(buckets + 8 * bucket); !is_null(d); d = load_desc(d.val + 8))
    entries.push_back({load_int(d.val + 4), load_desc(d.val + 16), d.val});
  return entries;
}

TEST_F(HashingTest, ChainsAscendBySignedHashWithEqualHashesInInsertionOrder) {
  const Addr s = stack_cell(result_of(fn_set, {null_desc()}));
  // 37, -65499 (low 16 bits 37), 0 and 74 all lie in bucket 0.
  for (int32_t v : {37, 0, -65499, 74, 0, 37}) result_of(fn_insert, {load_desc(s), int_desc(v)});
  // The second 0 and the second 37 add nothing, so six insertions leave four members. In unsigned
  // order -65499 would come last.
  const std::vector<ChainEntry> chain = chain_of(load_desc(s), 0);
  ASSERT_EQ(chain.size(), 4u);
  EXPECT_EQ(chain[0].hash, -65499);
  EXPECT_EQ(chain[1].hash, 0);
  EXPECT_EQ(chain[2].hash, 37);
  EXPECT_EQ(chain[3].hash, 74);
  EXPECT_EQ(arena_at<SetBlock>(load_desc(s).val)->size, 4u);
}

TEST_F(HashingTest, EqualHashesKeepInsertionOrderAndLookupsPassOverThem) {
  const Addr t = stack_cell(result_of(fn_table, {null_desc()}));
  std::vector<Descriptor> keys;
  for (int i = 0; i < 4; ++i) {
    keys.push_back(empty_list());  // every list hashes to 7
    result_of(fn_insert, {load_desc(t), keys.back(), int_desc(i)});
  }
  const std::vector<ChainEntry> chain = chain_of(load_desc(t), 7);
  ASSERT_EQ(chain.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(chain[i].member, keys[i]);
  int found = 0;
  // The result is the address of the link that leads to the element, not of the element itself.
  const Addr link = locate_table_key(load_desc(t), keys[2], 7, &found);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(link, chain[1].elem + offsetof(TableElemBlock, next));
  // An absent key of the same hash goes after all of them.
  const Addr end = locate_table_key(load_desc(t), empty_list(), 7, &found);
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(is_null(load_desc(end)));
}

TEST_F(HashingTest, FindInChainMatchesHashAndValueAndStopsAtAGreaterHash) {
  const Addr s = stack_cell(result_of(fn_set, {null_desc()}));
  for (int32_t v : {1, 38, 75}) result_of(fn_insert, {load_desc(s), int_desc(v)});
  // 1, 38 and 75 all leave remainder 1, so bucket 1 holds all three.
  const Descriptor first = load_desc(load_desc(s).val + 8 + 8 * 1);
  // The key is passed as an element block that is never linked into the set. Giving the hash
  // separately lets a case pair a value with a hash not its own. Space must be reserved before
  // new_set_elem.
  auto probe = [&](Descriptor member, int32_t hash) {
    EXPECT_EQ(reserve_block_space(sizeof(SetElemBlock)), RC_OK);
    return find_in_chain(first, new_set_elem(member, hash));
  };
  EXPECT_EQ(probe(int_desc(38), 38), 1);
  EXPECT_EQ(probe(int_desc(75), 75), 1);
  EXPECT_EQ(probe(int_desc(39), 38), 0);  // same hash, another value
  EXPECT_EQ(probe(int_desc(75), 20), 0);  // stops before reaching it
  EXPECT_EQ(probe(real(38.0), 38), 0);    // a real is not the integer
  int found = 0;
  locate_set_member(load_desc(s), int_desc(38), 38, &found);
  EXPECT_EQ(found, 1);
  // This hashes to 51 + 56 + 2 = 109, which is bucket 35, not the integer's bucket 1.
  locate_set_member(load_desc(s), string("38"), hash_value(string("38")), &found);
  EXPECT_EQ(found, 0);
}

}  // namespace
}  // namespace structures_test
