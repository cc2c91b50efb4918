// Mistakes in the text: each is reported with its line and what is wrong,
// and no file is produced.
#include "icode_test_support.h"

namespace {

// Feeds faulty texts to the assembler and compares the first diagnostic's line and message with a
// table, then checks that one run collects the faults of several lines. A text that fails must
// also give no bytes. Messages are compared word for word, so rewording one in the assembler means
// changing it here.
struct BadText {
  const char* text;
  int line;
  const char* message;
};

const BadText bad_texts[] = {
    {"proc main\n  frob\nend", 2, "unknown instruction or statement 'frob'"},
    {"jump 5", 1, "a relative operand needs a label (write raw N for a plain number)"},
    {"proc main\n  push_null\n  jump nowhere\nend", 3, "undefined label 'nowhere'"},
    {"\n\nglobal_var nosuch", 3, "unknown global 'nosuch'"},
    {"field_ref nosuch", 1, "unknown field 'nosuch'"},
    {"push_str \"abc", 1, "unterminated quoted text"},
    {"push_str \"a\\qb\"", 1, "unknown escape \\q"},
    {"push_str \"\\x4\"", 1, "\\x needs two hex digits"},
    {"L:\n  push_null\nL:\n  push_null", 3, "label 'L' is defined twice"},
    {"local x", 1, "'local' declarations come right after the proc line"},
    {"proc p\n  local_var y\nend", 2, "the procedure has no local 'y'"},
    {"arg_var a", 1, "no procedure is open, so 'a' names no parameter"},
    {".word 0x100000000", 1, "value 4294967296 does not fit in 32 bits"},
    {".byte 256", 1, "value 256 does not fit in 8 bits"},
    {".half -32769", 1, "value -32769 does not fit in 16 bits"},
    {".section bogus", 1, "unknown section 'bogus'"},
    {".section strings\n  push_null", 2, "an instruction belongs in the code section"},
    {".version \"0123456789012345678901234567890123456789012345678901234567890123X\"", 1,
     "a version text has at most 64 bytes"},
    {".header nonsense 1", 1, "unknown header field 'nonsense'"},
    {".blockalign 3", 1, "the alignment must be a power of two up to 4096"},
    {"proc p(a[], b)", 1, "only the last parameter can collect the extra arguments"},
    {"proc p bogus=1", 1, "unknown attribute 'bogus'"},
    {"global g builtin(nosuch)", 1, "no built-in function is called 'nosuch'"},
    {"call", 1, "expected a value at the end of the line"},
    {"call 1 2", 1, "unexpected '2'"},
    {"push_int 12ab", 1, "malformed number '12a'"},
    {"push_int 99999999999999999999", 1, "number too large"},
    {"push_null @", 1, "unexpected character '@'"},
    {".real x", 1, "expected a real number"},
    {".cset \"abc\"", 1, "expected a cset in single quotes"},
    {"push_int null", 1, "'null' cannot stand here"},
};

TEST(AssemblerErrors, EachNamesItsLineAndTheFault) {
  for (const BadText& b : bad_texts) {
    icode::AssembleResult r = icode::assemble_text(b.text);
    // Stops the test if the text assembled, since list()[0] below needs at least one diagnostic.
    ASSERT_FALSE(r.ok()) << b.text;
    EXPECT_TRUE(r.bytes.empty());
    EXPECT_EQ(r.diagnostics.list()[0].line, b.line) << b.text;
    EXPECT_EQ(r.diagnostics.list()[0].message, b.message) << b.text;
  }
}

TEST(AssemblerErrors, EveryBadLineIsReported) {
  icode::AssembleResult r = icode::assemble_text("frob\npush_null\ncall\nfrob2");
  ASSERT_EQ(r.diagnostics.list().size(), 3u);
  EXPECT_EQ(r.diagnostics.format("t.nlxs"),
            "t.nlxs:1: unknown instruction or statement 'frob'\n"
            "t.nlxs:3: expected a value at the end of the line\n"
            "t.nlxs:4: unknown instruction or statement 'frob2'\n");
}

}  // namespace
