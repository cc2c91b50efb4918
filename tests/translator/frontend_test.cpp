// The whole front end over several files: links, unreadable files, the file
// names that diagnostics carry.
#include "tools/translator/frontend.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/translator/parse_helpers.h"

namespace {

// The links form cycles: util names main and itself, and more leads back to util. Parsing must
// still end, with one entry per file.
TEST(Frontend, LinksAreFollowedOncePerProgram) {
  SourceReader reader = reader_of({
      {"src/main.nlt", "link util, \"lib/strings\"\nprocedure main()\n  helper(); pad()\nend\n"},
      {"src/util.nlt", "link main, util\nprocedure helper() end\n"},
      {"src/lib/strings.nlt", "link more\nprocedure pad() end\n"},
      {"src/lib/more.nlt", "link \"../util\"\nglobal shared\n"},
  });
  FrontendResult r = parse_program({"src/main.nlt"}, reader);
  EXPECT_EQ(r.diagnostics.to_text(), "");
  EXPECT_EQ(r.program.files, (std::vector<std::string>{"src/main.nlt", "src/util.nlt", "src/lib/strings.nlt",
                                                        "src/lib/more.nlt"}));
  // Every link clause entry is recorded, even one to a file already read: two each from main and
  // util, one each from strings and more.
  ASSERT_EQ(r.program.links.size(), 6u);
  EXPECT_EQ(r.program.links[1].path, "src/lib/strings.nlt");
  // The path is joined to the linking file's directory and kept unsimplified, yet it was
  // recognised above as src/util.nlt, which is listed once.
  EXPECT_EQ(r.program.links[5].path, "src/lib/../util.nlt");
  EXPECT_EQ(r.program.procedures.size(), 3u);
  EXPECT_EQ(r.program.procedures[1].name.pos.file, 1u);
}

TEST(Frontend, DiagnosticsNameTheirFile) {
  SourceReader reader = reader_of({
      {"a.nlt", "link b, missing\nprocedure main()\n  x y\nend\n"},
      {"b.nlt", "procedure other()\n  (\nend\n"},
  });
  FrontendResult r = parse_program({"a.nlt", "nowhere.nlt"}, reader);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.diagnostics.to_text(),
            "File a.nlt; Line 3 # syntax error: expected \";\", found identifier \"y\"\n"
            "File nowhere.nlt; Line 0 # cannot open source file\n"
            "File b.nlt; Line 3 # syntax error: expected an expression, found \"end\"\n"
            "File a.nlt; Line 1 # cannot open linked file \"missing.nlt\"\n");
}

TEST(Frontend, ReadsFilesFromDisk) {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / "nolt_frontend_test";
  std::filesystem::create_directories(dir);
  // The temporary stream is destroyed at the end of the statement, so the file is written and
  // closed before parsing.
  std::ofstream((dir / "prog.nlt").string()) << "link part\nprocedure main()\n  write(part())\nend\n";
  std::ofstream((dir / "part.nlt").string()) << "procedure part()\n  return 1\nend\n";
  FrontendResult r = parse_program({(dir / "prog.nlt").string()});
  EXPECT_EQ(r.diagnostics.to_text(), "");
  EXPECT_EQ(r.program.files.size(), 2u);
  EXPECT_FALSE(parse_program({dir.string()}).ok());  // a directory is no source file
  std::filesystem::remove_all(dir);
}

}  // namespace
