// Disassembling an assembled file and assembling the text again gives the
// same bytes, in each style of the disassembler.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "icode_test_support.h"
#include "interp/opcodes.h"
#include "tools/icode/names.h"

namespace {

using icode::DisassemblyStyle;

// Takes the assembled bytes, not the source text. The trace carries the style's number, so a
// failure inside expect_round_trip shows which of the three styles it came from.
void expect_every_style_round_trips(const std::string& file) {
  for (DisassemblyStyle s : {DisassemblyStyle::Sugar, DisassemblyStyle::Exact, DisassemblyStyle::Raw}) {
    SCOPED_TRACE(static_cast<int>(s));
    expect_round_trip(file, s);
  }
}

// Each .nlxs file under the directory, at whatever depth, must first assemble and then survive
// each style. The path goes into the trace because the failing check itself sits in a shared
// helper.
TEST(RoundTrip, EveryProgramTest) {
  int count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(NOLT_PROGRAM_TESTS_DIR)) {
    if (entry.path().extension() != ".nlxs") continue;
    SCOPED_TRACE(entry.path().string());
    // Binary mode keeps line ends and odd bytes as they are on disk before the assembler sees
    // them.
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    expect_every_style_round_trips(assemble_ok(text.str()));
    ++count;
  }
  // Without this check a wrong or empty directory would let the test pass having compared nothing.
  EXPECT_GT(count, 0);
}

// One instruction of every opcode, with operands of each kind.
std::string every_opcode_text() {
  // The prologue declares the names that operands below refer to: a for OP_ARG_VAR, b for
  // OP_LOCAL_VAR, and the label top for the relative operands. Renaming one here means changing
  // the switch too.
  std::string text = "proc main(a)\n  local b\n  static c\ntop:\n";
  // Numbering starts at 1, and a number without an OpcodeInfo is a gap that yields no line.
  for (int op = 1; op < OPCODE_LIMIT; ++op) {
    const OpcodeInfo* info = opcode_info(op);
    if (!info) continue;
    text += "  " + std::string(icode::mnemonic(op));
    switch (info->operands) {
      case Operands::NONE: break;
      case Operands::N: text += op == OP_LOCAL_VAR ? " b" : op == OP_ARG_VAR ? " a" : " 1"; break;
      case Operands::REL:
        // A real or a cset has a relative operand but is written as a literal; the other relative
        // opcodes name the label top, which lies before them, so their target is backwards.
        text += op == OP_PUSH_REAL ? " 0.25" : op == OP_PUSH_CSET ? " 'xyz'" : " top";
        break;
      case Operands::LEN_OFF: text += " \"text\""; break;
      case Operands::ABS: text += " 0x1000"; break;
      case Operands::LEN_ABS: text += " 4, 0x2000"; break;
    }
    text += "\n";
  }
  return text + "end\n";
}

TEST(RoundTrip, EveryOpcode) {
  const std::string file = assemble_ok(every_opcode_text());
  expect_every_style_round_trips(file);
  icode::Disassembly d = icode::disassemble(file);
  // Called without a style, disassemble reports the one it settled on. The round trip alone would
  // also pass with a less readable style, so this is checked separately.
  EXPECT_EQ(d.style, DisassemblyStyle::Sugar);
  for (int op = 1; op < OPCODE_LIMIT; ++op) {
    if (opcode_info(op)) {
      EXPECT_NE(d.text.find("  " + std::string(icode::mnemonic(op))), std::string::npos) << op;
    }
  }
}

// Every kind of block and area, written as a person would.
const char* const every_area_text = R"(
.trace -1
.file "main.nlt"
record point(x, y)
record odd("field one") name="odd name"
field w

global main
global point
global odd
global write
global counter
global answer 42
global getch builtin(67)
global beyond builtin(77)
global forged desc(TAG_LIST, 1234)
global helper

proc main(args)
  local p, q
  static count
  .line 3
  frame after
  local_var p
  global_var point
  push_int 1
  push_int 2
  call 2
  assign
  unframe
after:
  .line 4
  global_var write
  local_var p
  field_ref y
  push_real 2.5
  push_real -0.0
  push_real inf
  push_real nan
  push_cset 'aeiou'
  push_cset ''
  push_str "a\tb\x00\xff"
  static_var count
  call 4
  create body
  once body
  global_var counter
  drop
body:
  keyword 30
  push_null
  proc_return
end

.file "other.nlt"
proc helper(a, b, rest[])
  static s1, s2
  .line 10
  arg_var rest
  static_var s2
  proc_fail
end
)";

// Beyond the equal bytes, this demands that a program using all these areas still comes out in the
// Sugar style.
TEST(RoundTrip, EveryAreaReadable) {
  const std::string file = assemble_ok(every_area_text);
  expect_every_style_round_trips(file);
  EXPECT_EQ(icode::disassemble(file).style, DisassemblyStyle::Sugar);
}

// Compares chosen lines, not the whole text, because spelling may change on the way: "\x00" comes
// back as "\0", and TAG_LIST in the forged descriptor comes back as the number 0x90000007. The
// lines are searched as substrings, so their order is not checked.
TEST(RoundTrip, DisassemblyReadsLikeTheSource) {
  icode::Disassembly d = icode::disassemble(assemble_ok(every_area_text));
  for (const char* line : {"proc main(args)", "  local p, q", "  static count", "proc helper(a, b, rest[])",
                           "record point(x, y)", "  push_str \"a\\tb\\0\\xff\"", "  push_real 2.5",
                           "  push_cset 'aeiou'", "  local_var p", "  field_ref y", "  static_var s2",
                           "global beyond builtin(77)", "global forged desc(0x90000007, 1234)", "  .line 10",
                           "  .file \"other.nlt\"", ".trace -1"})
    EXPECT_NE(d.text.find(line), std::string::npos) << line << "\n" << d.text;
}

// The name and the push_str take different lengths, 2 and 3, from the one label nm, so the strings
// overlap.
TEST(RoundTrip, ExplicitAreasAndPlacement) {
  // Areas written out by hand, blocks placed at odd offsets, operands that
  // point outside the code, and a statics area with values.
  const std::string file = assemble_ok(R"(
.blockalign 1
.half 0
proc main name=str(2, nm) entry=code dynamics=5
code:
  push_str 3, nm
  jump raw 100000
  jump main+2
  .byte 7
.section statics
  .desc 5
  .desc "s"
.section records
  .word 1, 2, 3
.section strings
nm:
  .ascii "mainly"
)");
  expect_every_style_round_trips(file);
  // With such hand-made placement disassemble settles on Exact instead of Sugar, although the
  // helper above still requires all three styles to give back the same bytes.
  EXPECT_EQ(icode::disassemble(file).style, DisassemblyStyle::Exact);
}

}  // namespace
