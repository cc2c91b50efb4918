// Truncated, random and hostile icode files: no run of the interpreter may end
// by a signal, and loading must always finish. Programs that do load may run
// hostile code that loops; such runs are cut off by the time limit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "interp/opcodes.h"
#include "runtime/descriptor.h"
#include "tests/support/run_process.h"
#include "tools/icode/format.h"

namespace {
using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void set32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A well-formed file whose main fails at once: a procedure block, two
// instructions, one global, its name and a line table entry.
Bytes minimal_program() {
  Bytes image;
  // ProcBlock of main: 36 bytes plus one local name (its parameter).
  put32(image, TC_PROC);
  put32(image, 44);
  put32(image, 44);  // entry: just after the block
  put32(image, 1);   // param_count
  put32(image, 0);   // dynamic_count
  put32(image, 0);   // static_count
  put32(image, 0);   // first_static
  put32(image, 4);   // name: "main" at string offset 0
  put32(image, 0);
  put32(image, 4);   // local name "args" at offset 5
  put32(image, 5);
  put16(image, OP_PUSH_NULL);
  put16(image, OP_PROC_FAIL);
  uint32_t records = static_cast<uint32_t>(image.size());
  put32(image, 0);  // no record types
  uint32_t globals = static_cast<uint32_t>(image.size());
  put32(image, TAG_PROC);
  put32(image, 0);
  uint32_t global_names = static_cast<uint32_t>(image.size());
  put32(image, 4);
  put32(image, 0);
  uint32_t statics = static_cast<uint32_t>(image.size());
  uint32_t file_table = statics;
  put32(image, 0);
  put32(image, 10);  // "t.nlt"
  uint32_t line_table = static_cast<uint32_t>(image.size());
  put32(image, 44);
  put16(image, 1);
  uint32_t strings = static_cast<uint32_t>(image.size());
  for (char c : std::string("main\0args\0t.nlt", 16)) image.push_back(static_cast<uint8_t>(c));

  Bytes file;
  put32(file, static_cast<uint32_t>(image.size()));
  put32(file, 0);
  for (uint32_t off : {records, globals, globals, globals, global_names, statics, file_table, line_table, strings})
    put32(file, off);
  char version[icode::VERSION_SIZE] = {};
  std::strcpy(version, icode::VERSION);
  file.insert(file.end(), version, version + sizeof version);
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

class Robustness : public ::testing::Test {
 protected:
  // One file per test: CTest runs the tests of this suite in parallel.
  std::string path_ = ::testing::TempDir() + "robust-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                      std::to_string(getpid()) + ".nlx";

  void TearDown() override { std::remove(path_.c_str()); }

  ProcessEnd run(const Bytes& file) {
    std::ofstream(path_, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    return run_process(VMRUN_PATH, {path_}, std::chrono::milliseconds(2000));
  }

  // No signal; a load that fails ends with status 1.
  void expect_clean(const Bytes& file, const std::string& what) {
    ProcessEnd end = run(file);
    EXPECT_EQ(end.signal, 0) << what;
    if (!end.timed_out) {
      EXPECT_TRUE(end.status == 0 || end.status == 1) << what << " status " << end.status;
    }
  }
};
}  // namespace

TEST_F(Robustness, TheMinimalProgramRuns) {
  ProcessEnd end = run(minimal_program());
  EXPECT_FALSE(end.timed_out);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.status, 0);
}

TEST_F(Robustness, EveryTruncationEndsCleanly) {
  Bytes full = minimal_program();
  for (size_t n = 0; n < full.size(); ++n) {
    ProcessEnd end = run(Bytes(full.begin(), full.begin() + n));
    EXPECT_EQ(end.signal, 0) << n;
    EXPECT_FALSE(end.timed_out) << n;
    EXPECT_EQ(end.status, 1) << n;
  }
}

TEST_F(Robustness, RandomFilesEndCleanly) {
  std::mt19937 rng(12345);
  for (int i = 0; i < 300; ++i) {
    Bytes file(rng() % 400);
    for (uint8_t& b : file) b = static_cast<uint8_t>(rng());
    expect_clean(file, "random file " + std::to_string(i));
  }
}

TEST_F(Robustness, HostileWordsInAWellFormedFileEndCleanly) {
  // Overwrite one word of the file (header fields, the procedure block,
  // instructions, globals, names) with a hostile value.
  const uint32_t hostile[] = {0, 1, 0x7fffffff, 0x80000000, 0xffffffff, 0xfffffff0, 65535, 65536,
                              0x01000000, TAG_PROC, TAG_VAR, TAG_COEXPR, 0x0000ffff};
  Bytes base = minimal_program();
  for (size_t at = 0; at + 4 <= base.size(); at += 2) {
    for (uint32_t v : hostile) {
      Bytes file = base;
      set32(file, at, v);
      expect_clean(file, "word at " + std::to_string(at) + " = " + std::to_string(v));
    }
  }
}

TEST_F(Robustness, RandomCodeEndsCleanly) {
  // main's body replaced by random instructions with random operands.
  std::mt19937 rng(777);
  Bytes base = minimal_program();
  const size_t code_at = icode::HEADER_SIZE + 44;
  for (int i = 0; i < 300; ++i) {
    Bytes file = base;
    file[code_at] = static_cast<uint8_t>(1 + rng() % 96);
    file[code_at + 1] = 0;
    file[code_at + 2] = static_cast<uint8_t>(1 + rng() % 96);
    file[code_at + 3] = 0;
    expect_clean(file, "code " + std::to_string(i));
  }
}
