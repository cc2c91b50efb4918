// The line reader: pieces of at most `limit` characters, the newline
// consumed, the end of the stream, and whole lines built piece by piece in
// the string region while collections move what is already read.
#include <string>

#include "runtime/line_reader.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;

std::FILE* stream_holding(const std::string& text) {
  std::FILE* f = std::tmpfile();
  std::fwrite(text.data(), 1, text.size(), f);
  std::rewind(f);
  return f;
}

TEST(LineChunks, PiecesNewlinesAndTheEnd) {
  std::FILE* f = stream_holding("abcd\nabcde\n\nxy");
  char buffer[4];
  const auto piece = [&](int n) { return std::string(buffer, n); };
  EXPECT_EQ(read_line_chunk(buffer, 4, f), 4);  // exactly the limit: whole
  EXPECT_EQ(piece(4), "abcd");
  EXPECT_EQ(read_line_chunk(buffer, 4, f), -2);  // one more: the line goes on
  EXPECT_EQ(piece(4), "abcd");
  EXPECT_EQ(read_line_chunk(buffer, 4, f), 1);
  EXPECT_EQ(piece(1), "e");
  EXPECT_EQ(read_line_chunk(buffer, 4, f), 0);  // an empty line
  EXPECT_EQ(read_line_chunk(buffer, 4, f), 2);  // the last line, no newline
  EXPECT_EQ(piece(2), "xy");
  EXPECT_EQ(read_line_chunk(buffer, 4, f), -1);
  EXPECT_EQ(read_line_chunk(buffer, 4, f), -1);
  std::fclose(f);
}

class ReadLine : public EngineTest {};

TEST_F(ReadLine, LongLinesAreOneStringAcrossCollections) {
  enter_main();
  gc_stress_mode = true;
  std::string text;
  const int lengths[] = {READ_CHUNK, 2 * READ_CHUNK, 5000, 0, 7};
  for (int n : lengths) {
    for (int i = 0; i < n; ++i) text.push_back(static_cast<char>('a' + i % 26));
    text.push_back('\n');
  }
  text += "tail";
  std::FILE* f = stream_holding(text);
  const Addr line = push_args({null_desc()});
  for (int n : lengths) {
    push(string("garbage between lines"));  // dropped: the line then moves
    vm.stack_top -= 8;
    ASSERT_EQ(read_line(f, line), RC_OK) << n;
    const std::string got = text_of(load_desc(line));
    ASSERT_EQ(got.size(), static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ASSERT_EQ(got[i], 'a' + i % 26) << n << " at " << i;
  }
  ASSERT_EQ(read_line(f, line), RC_OK);
  EXPECT_EQ(text_of(load_desc(line)), "tail");
  EXPECT_EQ(read_line(f, line), RC_FAIL);
  std::fclose(f);
}

TEST_F(ReadLine, ALineLongerThanTheRegionIsAStorageError) {
  enter_main();
  std::FILE* f = stream_holding(std::string(70000, 'x') + "\n");
  const Addr line = push_args({null_desc()});
  vm.error_number = 0;
  EXPECT_EQ(read_line(f, line), RC_ERROR);
  EXPECT_EQ(vm.error_number, -306);
  std::fclose(f);
}
}  // namespace
