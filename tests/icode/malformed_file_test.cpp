// Files that are wrong in some way still disassemble into a text that gives
// the same bytes back (as raw words where nothing else fits).
#include <random>

#include "icode_test_support.h"

namespace {

// Damages a well-formed file in four ways: cutting it short, overwriting header words, flipping
// bits and scattering random bytes. Each result goes through expect_round_trip, which disassembles
// it, assembles the text again and requires the same bytes. The sample mixes a record, a local, a
// label and literals so that damage reaches many kinds of content.
const char* const sample = R"(
.file "m.nlt"
record r(a, b)
proc main(x)
  local y
  .line 2
  frame done
  global_var write
  push_str "hello"
  push_real 1.5
  push_cset 'abc'
  field_ref b
  call 3
  unframe
done:
  proc_fail
end
)";

TEST(MalformedFiles, TruncatedAnywhere) {
  const std::string file = assemble_ok(sample);
  // The header is 11 words and 64 bytes of version text, 108 bytes, so three of these lengths fall
  // just before, at and just after its end.
  for (size_t n : {size_t{0}, size_t{1}, size_t{50}, size_t{107}, size_t{108}, size_t{109}, file.size() / 2,
                   file.size() - 1}) {
    SCOPED_TRACE(n);
    expect_round_trip(file.substr(0, n));
  }
}

TEST(MalformedFiles, HeaderFieldsWrong) {
  const std::string file = assemble_ok(sample);
  for (int word = 0; word < 11; ++word) {
    for (uint32_t value : {0u, 1u, 0xFFFFFFFFu, 0x7FFFFFFFu, 200u}) {
      SCOPED_TRACE(std::to_string(word) + " " + std::to_string(value));
      std::string f = file;
      for (int i = 0; i < 4; ++i) f[4 * word + i] = static_cast<char>(value >> (8 * i));
      expect_round_trip(f);
    }
  }
}

TEST(MalformedFiles, BytesChangedAnywhere) {
  const std::string file = assemble_ok(sample);
  for (size_t at = 0; at < file.size(); ++at) {
    // An XOR with a nonzero mask always changes the byte.
    for (uint8_t mask : {uint8_t{0x01}, uint8_t{0x80}, uint8_t{0xFF}}) {
      std::string f = file;
      f[at] = static_cast<char>(f[at] ^ mask);
      SCOPED_TRACE(std::to_string(at) + " ^ " + std::to_string(mask));
      expect_round_trip(f);
    }
  }
}

TEST(MalformedFiles, RandomBytesBehindAGoodHeader) {
  // The fixed seed makes every run damage the same bytes, so a failure can be repeated.
  std::mt19937 random(7);
  const std::string file = assemble_ok(sample);
  for (int round = 0; round < 200; ++round) {
    std::string f = file;
    for (size_t i = 108; i < f.size(); ++i)
      if (random() % 4 == 0) f[i] = static_cast<char>(random());
    expect_round_trip(f);
  }
}

}  // namespace
