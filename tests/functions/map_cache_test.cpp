// The translation cache of map keeps the raw second and third arguments, and
// a collection keeps the strings they refer to and moves them with the
// arguments, so that identical arguments still find the cache afterwards.
#include <gtest/gtest.h>

#include <string>

#include "functions/builtins.h"
#include "runtime/collect.h"
#include "runtime/convert.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {

using engine_test::EngineTest;
using test_values::string;

std::string text(Descriptor s) { return std::string(string_chars(s)); }

class MapCacheTest : public EngineTest {
 protected:
  // map(s1, s2, s3) on a fresh argument array; the result, or nothing.
  std::string map(Descriptor s1, Descriptor s2, Descriptor s3) {
    const Addr top = vm.stack_top;
    const Addr args = push_args({null_desc(), s1, s2, s3});
    const int signal = fn_map(args);
    const Descriptor r = slot(args, 0);
    vm.stack_top = top;
    return signal == SIG_RESULT ? text(r) : "(failed)";
  }
};

TEST_F(MapCacheTest, KeepsTheRawArgumentsAndSurvivesACollection) {
  enter_main();
  string("garbage that the collection reclaims");
  const Descriptor from = string("el");
  EXPECT_EQ(map(string("hello"), from, int_desc(12)), "h122o");
  EXPECT_EQ(vm.map_from_cache, from);
  EXPECT_EQ(vm.map_to_cache, int_desc(12));

  // Nothing but the cache refers to "el" any more.
  collect_garbage(0);
  EXPECT_EQ(text(vm.map_from_cache), "el");
  EXPECT_LT(vm.map_from_cache.val, from.val);
  EXPECT_EQ(map(string("yellow"), vm.map_from_cache, int_desc(12)), "y122ow");
}

TEST_F(MapCacheTest, AFailedCallLeavesTheCacheAlone) {
  convert_errors();
  EXPECT_EQ(map(string("abc"), string("ab"), string("xy")), "xyc");
  const Descriptor from = vm.map_from_cache, to = vm.map_to_cache;
  EXPECT_EQ(map(string("abc"), string("ab"), string("x")), "(failed)");
  EXPECT_EQ(vm.error_number, -208);
  EXPECT_EQ(vm.map_from_cache, from);
  EXPECT_EQ(vm.map_to_cache, to);
}

}  // namespace
