// Translation as a whole: the layout of the icode file (globals, file-name
// and line tables, header), the assembler text that assembles into the same
// bytes, and the errors of the back end.
#include "tools/translator/translate.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "runtime/descriptor.h"
#include "tools/icode/image_view.h"
#include "tools/icode/text_assembler.h"

namespace {

using icode::Area;

Translation translate(const std::string& source, const std::map<std::string, std::string>& others = {},
                      TranslateOptions options = {}) {
  options.text = true;
  return translate_source("t.nlt", source, options, [others](const std::string& path) -> std::optional<std::string> {
    auto it = others.find(path);
    if (it == others.end()) return std::nullopt;
    return it->second;
  });
}

std::string text_of(const icode::ImageView& v, Area names_area, uint32_t index) {
  std::string s;
  v.c_string_at(v.word(names_area, 8 * index + 4), s);
  return s;
}

// The text form assembles into exactly the bytes written directly.
void expect_text_reassembles(const Translation& t) {
  ASSERT_TRUE(t.ok()) << t.diagnostics.to_text();
  icode::AssembleResult again = icode::assemble_text(t.text);
  ASSERT_TRUE(again.ok()) << again.diagnostics.format("text") << t.text;
  EXPECT_TRUE(again.bytes == t.icode) << t.text;
}

TEST(Translate, GlobalsFilesAndLines) {
  Translation t = translate(
      "link lib\n"
      "global counter\n"
      "procedure helper()\n  return\nend\n"
      "record pair(a, b)\n"
      "procedure main()\n  write(helper(), other(), image(pair))\nend\n",
      {{"lib.nlt", "procedure other()\n  return counter\nend\n"}});
  ASSERT_TRUE(t.ok()) << t.diagnostics.to_text();
  icode::ImageView v = icode::view_image(std::string_view(reinterpret_cast<const char*>(t.icode.data()), t.icode.size()));
  ASSERT_TRUE(v.laid_out);
  EXPECT_EQ(v.words[1], 0);  // initial_trace

  const char* names[] = {"main", "helper", "other", "pair", "counter", "write", "image"};
  ASSERT_EQ(v.size(Area::globals), 8 * std::size(names));
  for (uint32_t i = 0; i < std::size(names); ++i) EXPECT_EQ(text_of(v, Area::global_names, i), names[i]);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(v.word(Area::globals, 8 * i), TAG_PROC) << names[i];
  EXPECT_EQ(v.word(Area::globals, 8 * 4), TAG_NULL);
  EXPECT_EQ(static_cast<int32_t>(v.word(Area::globals, 8 * 5 + 4)), -65);
  EXPECT_EQ(static_cast<int32_t>(v.word(Area::globals, 8 * 6 + 4)), -21);

  // One file-name entry per file, where its first procedure's code starts.
  ASSERT_EQ(v.size(Area::files), 16u);
  std::string first, second;
  v.c_string_at(v.word(Area::files, 4), first);
  v.c_string_at(v.word(Area::files, 12), second);
  EXPECT_EQ(first, "t.nlt");
  EXPECT_EQ(second, "lib.nlt");
  EXPECT_LT(v.word(Area::files, 0), v.word(Area::files, 8));
  // Line entries ascend; the linked file's code starts with its line 2.
  uint32_t entries = v.size(Area::lines) / 6, previous = 0;
  ASSERT_GT(entries, 4u);
  bool found = false;
  for (uint32_t i = 0; i < entries; ++i) {
    uint32_t offset = v.word(Area::lines, 6 * i);
    EXPECT_TRUE(i == 0 || offset > previous);
    previous = offset;
    if (offset == v.word(Area::files, 8)) {
      found = true;
      EXPECT_EQ(icode::load_u16(v.at(Area::lines, 6 * i + 4)), 2);
    }
  }
  EXPECT_TRUE(found);
  expect_text_reassembles(t);
}

TEST(Translate, InitialTrace) {
  TranslateOptions options;
  options.trace = true;
  Translation t = translate("procedure main()\nend\n", {}, options);
  ASSERT_TRUE(t.ok());
  icode::ImageView v = icode::view_image(std::string_view(reinterpret_cast<const char*>(t.icode.data()), t.icode.size()));
  EXPECT_EQ(v.words[1], -1);
  EXPECT_NE(t.text.find(".trace -1\n"), std::string::npos);
  expect_text_reassembles(t);
}

// Names the text form reserves or could mistake for labels are written so
// that the text still assembles into the same bytes.
TEST(Translate, NamesThatTheTextFormQuotes) {
  expect_text_reassembles(translate(
      "record str(null, raw)\n"
      "global bits, TAG_NULL\n"
      "procedure L1(desc)\n  static inf\n  local nan\n  inf := nan := desc\n  return L2(inf.null)\nend\n"
      "procedure L2(builtin)\n  return builtin || \"\\x00\\\"\" || 'a\\'b' || 1.5e300 || 16r7FFFFFFF\nend\n"
      "procedure main()\n  bits := TAG_NULL := write\n  every L1(str(1 to 3))\n  proc := 2\nend\n"));
}

TEST(Translate, ExtensionFunctions) {
  EXPECT_TRUE(translate("procedure main()\n  kbhit\nend\n").uses_extensions);
  Translation local = translate("procedure main()\n  local kbhit\n  write(kbhit)\nend\n");
  EXPECT_TRUE(local.ok());
  EXPECT_FALSE(local.uses_extensions);
  EXPECT_FALSE(translate("procedure main()\n  write()\nend\n").uses_extensions);
}

TEST(Translate, Errors) {
  Translation bad = translate("procedure main()\n  x := \nend\n");
  EXPECT_FALSE(bad.ok());
  EXPECT_TRUE(bad.icode.empty());
  EXPECT_TRUE(bad.text.empty());

  // The interpreter loads at most 65535 bytes of image.
  Translation big = translate("procedure main()\n  write(\"" + std::string(70000, 'x') + "\")\nend\n");
  ASSERT_FALSE(big.ok());
  EXPECT_EQ(big.diagnostics.to_text(),
            "File t.nlt; Line 0 # program too large: its icode image would have 70141 bytes, and the interpreter "
            "loads at most 65535\n");
  EXPECT_TRUE(big.icode.empty());
}

}  // namespace
