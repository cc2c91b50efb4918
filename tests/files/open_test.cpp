// open: the status bits its mode letters record, the name of the new file,
// and long names, whose terminated copies live in the string region while
// collections move strings.
#include <unistd.h>

#include <filesystem>

#include "functions/builtins.h"
#include "tests/engine_parts/engine_fixture.h"

namespace {
using namespace test_values;
using engine_test::EngineTest;

// Calls fn_open on files in a private temporary directory and looks at the file block it returns:
// the status bits derived from the mode letters and the name stored beside them. SetUp makes the
// directory and TearDown removes it with its contents. A successful open leaves a file in slot 0,
// which the test closes with close_file; bad arguments and files that cannot be opened come back
// as SIG_FAIL.
class Open : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    convert_errors();
    // The process id keeps test processes that run at the same time out of each other's directory.
    directory = std::filesystem::temp_directory_path() / ("nolt-open-" + std::to_string(getpid()));
    std::filesystem::create_directories(directory);
  }
  void TearDown() override {
    std::filesystem::remove_all(directory);
    EngineTest::TearDown();
  }
  std::string path(const std::string& name) const { return (directory / name).string(); }
  // Calls open(name, mode); *file receives the result.
  int open(Descriptor name, Descriptor mode, Descriptor* file) {
    const Addr args = push_args({procedure("open", 2, DYNAMIC_BUILTIN), name, mode});
    const int signal = fn_open(args);
    *file = slot(args, 0);
    return signal;
  }
  static const FileBlock* block(Descriptor f) { return arena_at<FileBlock>(f.val); }

  std::filesystem::path directory;
};

TEST_F(Open, ModeLettersSetTheStatusBits) {
  // The first cases only read, so they need a file that is already there.
  std::FILE* existing = std::fopen(path("x").c_str(), "w");
  ASSERT_NE(existing, nullptr);
  std::fclose(existing);
  // Letters count in either case and may repeat; t and u add no status bit. Reading is the default
  // only while no letter asks for something else: "w", "c" and "a" give writing without reading
  // until r or b adds it, so "ab" ends with append, write and read.
  struct Case {
    const char* mode;
    uint32_t status;
  } cases[] = {
      {"", FS_READ},
      {"r", FS_READ},
      {"rRr", FS_READ},
      {"tu", FS_READ},
      {"w", FS_WRITE},
      {"c", FS_CREATE | FS_WRITE},
      {"a", FS_APPEND | FS_WRITE},
      {"b", FS_READ | FS_WRITE},
      {"rw", FS_READ | FS_WRITE},
      {"cr", FS_CREATE | FS_WRITE | FS_READ},
      {"ab", FS_APPEND | FS_WRITE | FS_READ},
      {"ca", FS_CREATE | FS_APPEND | FS_WRITE},
      {"WU", FS_WRITE},
  };
  for (const Case& c : cases) {
    Descriptor f;
    ASSERT_EQ(open(string(path("x")), string(c.mode), &f), SIG_RESULT) << c.mode;
    EXPECT_EQ(block(f)->status, c.status) << c.mode;
    EXPECT_EQ(text_of(block(f)->name), path("x"));
    close_file(f.val);
  }
  Descriptor f;
  EXPECT_EQ(open(string(path("x")), null_desc(), &f), SIG_RESULT);
  EXPECT_EQ(block(f)->status, FS_READ);
  EXPECT_EQ(vm.gc_temp_count, 0);
}

TEST_F(Open, AConvertedNameBecomesAStringInTheRegion) {
  // The name made from 123 has no directory part, so the file lands in the working directory; the
  // test leaves it again before TearDown removes it.
  ASSERT_EQ(chdir(directory.c_str()), 0);
  Descriptor f;
  ASSERT_EQ(open(int_desc(123), string("w"), &f), SIG_RESULT);
  EXPECT_EQ(text_of(block(f)->name), "123");
  EXPECT_TRUE(vm.string_region.contains(block(f)->name.val));
  EXPECT_TRUE(std::filesystem::exists(directory / "123"));
  close_file(f.val);
  ASSERT_EQ(chdir("/"), 0);
}

TEST_F(Open, LongNamesSurviveCollectionsOnTheWay) {
  // A name of more than 256 characters gets its terminated copy in the
  // string region; with every reservation collecting, the copy moves.
  enter_main();
  gc_stress_mode = true;
  // Two parts of 200 and 100 characters pass 256 together, while each stays within the usual
  // 255-character limit for one file name.
  std::string long_name = path(std::string(200, 'd'));
  std::filesystem::create_directories(long_name);
  long_name += "/" + std::string(100, 'f');
  push(string("garbage first, so that the name moves"));
  vm.stack_top -= 8;
  // Until open pushes it, the name is held only in a C++ variable, where a collection would not
  // update it.
  const Descriptor name = string(long_name);
  Descriptor f;
  // The mode is a static string: making one in the region would collect.
  ASSERT_EQ(open(name, static_string("w"), &f), SIG_RESULT);
  EXPECT_EQ(text_of(block(f)->name), long_name);
  EXPECT_TRUE(std::filesystem::exists(long_name));
  EXPECT_EQ(vm.gc_temp_count, 0);
  close_file(f.val);
}

TEST_F(Open, BadModesAndNamesAreErrors) {
  Descriptor f;
  const Descriptor mode = string("rq");
  EXPECT_EQ(open(string(path("x")), mode, &f), SIG_FAIL);
  EXPECT_EQ(vm.error_number, 209);
  EXPECT_TRUE(vm.error_offender == mode);
  const Descriptor t = table();
  EXPECT_EQ(open(t, null_desc(), &f), SIG_FAIL);
  EXPECT_EQ(vm.error_number, 103);
  EXPECT_TRUE(vm.error_offender == t);
  EXPECT_EQ(open(string(path("x")), t, &f), SIG_FAIL);
  EXPECT_EQ(vm.error_number, 103);
  EXPECT_EQ(open(string(path("missing")), null_desc(), &f), SIG_FAIL);
  EXPECT_EQ(vm.gc_temp_count, 0);
}
}  // namespace
