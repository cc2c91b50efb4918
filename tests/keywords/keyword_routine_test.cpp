// The clock keywords as the keyword routine produces them (new strings of
// the fixed shapes) and when the string region has no room for them.
#include <cctype>

#include "operators/operators.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;

class KeywordRoutine : public EngineTest {
 protected:
  // Runs the keyword routine on keyword `number`; *value receives slot 0.
  int keyword_of(int32_t number, Descriptor* value) {
    const Addr args = push_args({int_desc(number)});
    const int signal = keyword_routine(0, args);
    *value = slot(args, 0);
    return signal;
  }
  // "d" in `shape` stands for a digit, anything else for itself.
  static bool has_shape(const std::string& text, const std::string& shape) {
    if (text.size() != shape.size()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
      const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
      if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
    }
    return true;
  }
};

TEST_F(KeywordRoutine, ClockKeywordsAreNewStringsOfFixedShape) {
  Descriptor v;
  ASSERT_EQ(keyword_of(2, &v), SIG_RESULT);
  EXPECT_TRUE(vm.string_region.contains(v.val));
  EXPECT_TRUE(has_shape(text_of(v), "dd:dd:dd")) << text_of(v);
  ASSERT_EQ(keyword_of(6, &v), SIG_RESULT);
  EXPECT_TRUE(has_shape(text_of(v), "dddd/dd/dd")) << text_of(v);
  ASSERT_EQ(keyword_of(7, &v), SIG_RESULT);
  const std::string line = text_of(v);
  EXPECT_NE(line.find(", "), std::string::npos) << line;
  EXPECT_NE(line.find("  "), std::string::npos) << line;
  EXPECT_TRUE(line.ends_with(" am") || line.ends_with(" pm")) << line;
}

TEST_F(KeywordRoutine, NoStringSpaceForAClockTextIsAnError) {
  convert_errors();
  // A string that fills the region, kept on the stack of the running main.
  const uint32_t n = vm.string_region.available() - 4;
  ASSERT_EQ(reserve_string_space(n), RC_OK);
  push(str_desc(n, new_string_space(n)));
  Descriptor v;
  for (int32_t number : {2, 6, 7, 17}) {
    vm.error_number = 0;
    EXPECT_EQ(keyword_of(number, &v), SIG_FAIL) << number;
    EXPECT_EQ(vm.error_number, -306) << number;
  }
}

TEST_F(KeywordRoutine, SourceFailsWithoutAnActivator) {
  Descriptor v;
  EXPECT_EQ(keyword_of(28, &v), SIG_FAIL);
}
}  // namespace
