// Encodings checked against bytes worked out by hand from the file format.
#include "icode_test_support.h"

namespace {

constexpr uint32_t TAG_PROC = 0x90000006;

TEST(Encoding, SmallProgramByteForByte) {
  const std::string file = assemble_ok(R"(
.trace 3
proc main(a)
  local b
  .file "f.nlt"
  .line 7
  jump next
next:
  push_str "hi"
  proc_fail
end
)");
  // Strings, in the order they are first needed: "main\0" at 0, "a\0" at 5,
  // "b\0" at 7, "f.nlt\0" at 9, "hi" at 15; the global name reuses "main".
  // Code: the block (52 bytes) at 0; jump at 52 (operand relative to 58,
  // the label, so 0); push_str at 58; proc_fail at 68; 70 bytes in all.
  Bytes expected;
  expected.w32(121).w32(3).w32(70).w32(74).w32(74).w32(74).w32(82).w32(90).w32(90).w32(98).w32(104);
  expected.text("I7.0.000").zeros(64 - 8);
  // The procedure block: kind, size, entry, params, dynamic locals, statics,
  // first static, then the name and the local names as string descriptors.
  expected.w32(6).w32(52).w32(52).w32(1).w32(1).w32(0).w32(0).w32(4).w32(0).w32(1).w32(5).w32(1).w32(7);
  expected.w16(58).w32(0);                // jump next
  expected.w16(77).w32(2).w32(15);        // push_str "hi"
  expected.w16(68);                       // proc_fail
  expected.w32(0);                        // records: no record types
  expected.w32(TAG_PROC).w32(0);          // global main: the block at 0
  expected.w32(4).w32(0);                 // its name, "main"
  expected.w32(52).w32(9);                // file table: from offset 52, "f.nlt"
  expected.w32(52).w16(7);                // line table: from offset 52, line 7
  expected.text(std::string("main\0a\0b\0f.nlt\0hi", 17));
  EXPECT_EQ(file, expected.s);
}

uint32_t word_at(const std::string& s, uint32_t at) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(s[at + i])} << (8 * i);
  return v;
}

TEST(Encoding, RecordsFieldsAndBuiltins) {
  const std::string file = assemble_ok(R"(
record point(x, y)
record pair(y, z)
proc main
  global_var write
  field_ref z
end
)");
  // Strings: "point\0" 0, "x\0" 6, "y\0" 8, "pair\0" 10, "z\0" 15,
  // "main\0" 17. Two record blocks of 52 bytes at 0 and 52 (entry 0, dynamic
  // count -2, record numbers 1 and 2), then main (36 bytes) at 104 and its
  // code: global_var 3 (main, point and pair come first, write is added
  // after them) and field_ref 2 (x 0, y 1, z 2).
  Bytes code;
  code.w32(6).w32(52).w32(0).w32(2).w32(0xFFFFFFFE).w32(1).w32(0).w32(5).w32(0).w32(1).w32(6).w32(1).w32(8);
  code.w32(6).w32(52).w32(0).w32(2).w32(0xFFFFFFFE).w32(2).w32(0).w32(4).w32(10).w32(1).w32(8).w32(1).w32(15);
  code.w32(6).w32(36).w32(140).w32(0).w32(0).w32(0).w32(0).w32(4).w32(17);
  code.w16(84).w32(3).w16(57).w32(2);
  ASSERT_GE(file.size(), 108 + code.s.size());
  EXPECT_EQ(file.substr(108, code.s.size()), code.s);

  const std::string image = file.substr(108);
  EXPECT_EQ(word_at(image, word_at(file, 8)), 2u);  // two record types
  // Field table rows x, y, z; columns point, pair.
  const int32_t table[] = {0, -1, 1, 0, -1, 1};
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(static_cast<int32_t>(word_at(image, word_at(file, 12) + 4 * i)), table[i]);
  // Globals point, pair and main hold their blocks' offsets; write holds
  // minus its number, 65.
  const uint32_t globals = word_at(file, 20);
  const uint32_t expected[][2] = {{TAG_PROC, 0}, {TAG_PROC, 52}, {TAG_PROC, 104}, {TAG_PROC, static_cast<uint32_t>(-65)}};
  for (uint32_t g = 0; g < 4; ++g) {
    EXPECT_EQ(word_at(image, globals + 8 * g), expected[g][0]);
    EXPECT_EQ(word_at(image, globals + 8 * g + 4), expected[g][1]);
  }
  EXPECT_EQ(word_at(file, 24) - globals, 32u);
}

TEST(Encoding, LiteralsArePooledAfterTheCode) {
  const std::string file = assemble_ok(R"(
proc main
  push_real 1.5
  push_cset 'ab'
  push_real 1.5
end
)");
  // main (36) at 0; three 6-byte instructions end at 54; the real block is
  // aligned to 56, the cset block follows at 68.
  Bytes code;
  code.w32(6).w32(36).w32(36).w32(0).w32(0).w32(0).w32(0).w32(4).w32(0);
  code.w16(75).w32(56 - 42).w16(51).w32(68 - 48).w16(75).w32(56 - 54);
  code.zeros(2).w32(3).w32(0).w32(0x3FF80000);
  code.w32(4).w32(2).zeros(12).w16(0x0006).zeros(18);
  EXPECT_EQ(file.substr(108, code.s.size()), code.s);
}

TEST(Encoding, HeaderOverridesAndTruncation) {
  const std::string file = assemble_ok(R"(
.version "I6"
.header total_size 9999
.header strings_offset -1
.truncate 120
.word 1, 2, 3
)");
  ASSERT_EQ(file.size(), 120u);
  Bytes expected;
  expected.w32(9999).w32(0).w32(12).w32(16).w32(16).w32(16).w32(16).w32(16).w32(16).w32(16).w32(0xFFFFFFFF);
  expected.text("I6").zeros(62).w32(1).w32(2).w32(3);
  EXPECT_EQ(file, expected.s);
}

}  // namespace
