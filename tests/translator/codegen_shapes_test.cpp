// The code shapes of the language note, checked on the generated code: each
// construct is translated inside a procedure and its instructions compared,
// with labels renumbered in order of appearance (L1, L2, ...).
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/translator/translate.h"

namespace {

// The parameter, local, static and global names give each kind of variable its own instruction in
// the expected code (x arg_var, a local_var, s static_var, g global_var), and the record supplies
// the field name for a.f. The text ends inside p's declarations, so a body appended to it may
// begin with an initial clause.
const char* const PROGRAM_HEAD =
    "record r(f)\n"
    "global g\n"
    "procedure p(x)\n"
    "  local a, b, c, d\n"
    "  static s\n";

// The lines of procedure p's code in the assembler text, without the file
// and line directives.
std::vector<std::string> code_lines(const std::string& body) {
  TranslateOptions options;
  // The function reads t.text below, so the translation is asked for assembler text.
  options.text = true;
  // The appended text closes p and adds an empty main, whose code must stay out of the result.
  Translation t = translate_source("t.nlt", std::string(PROGRAM_HEAD) + body + "\nend\nprocedure main()\nend\n", options);
  EXPECT_TRUE(t.ok()) << t.diagnostics.to_text();
  std::vector<std::string> lines;
  std::istringstream in(t.text);
  bool inside = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("proc ", 0) == 0) {
      // Each header line switches collection on or off. The parenthesis is part of the match, so a
      // procedure whose name merely begins with p is not taken for p.
      inside = line.rfind("proc p(", 0) == 0;
      continue;
    }
    // The space after "local" and "static" matters: it drops the declarations but keeps
    // instructions such as local_var a and static_var s.
    if (!inside || line.rfind("  local ", 0) == 0 || line.rfind("  static ", 0) == 0 || line[0] == '.') continue;
    if (line == "end") break;
    // Instructions are indented by two spaces and labels are not, so after this both start at the
    // first character, as shape and expression_shape expect.
    lines.push_back(line[0] == ' ' ? line.substr(2) : line);
  }
  return lines;
}

// The lines as one text: "; " between instructions, labels "L1:" before
// what they label; labels renumbered in order of appearance.
std::string shape(std::vector<std::string> lines) {
  std::map<std::string, std::string> names;
  auto rename = [&](const std::string& label) {
    // The new name is built from the map's size before insertion, and emplace leaves an existing
    // entry alone. Labels met in the order L_7, L_3, L_7 therefore become L1, L2, L1.
    auto [it, added] = names.emplace(label, "L" + std::to_string(names.size() + 1));
    return it->second;
  };
  std::string out;
  bool after_label = false;
  for (const std::string& line : lines) {
    std::string text = line;
    if (!text.empty() && text.back() == ':') {
      text = rename(text.substr(0, text.size() - 1)) + ":";
    } else {
      size_t space = text.find(' ');
      // An operand counts as a label only if it starts with L and holds nothing but L, underscores
      // and digits. A quoted string or a name like b is left alone, but a variable called L1 would
      // be renamed, so test sources should avoid such names.
      if (space != std::string::npos && text[space + 1] == 'L' && text.find_first_not_of("L_0123456789", space + 1) == std::string::npos)
        text = text.substr(0, space + 1) + rename(text.substr(space + 1));
    }
    // The separator depends on the previous line: the lines frame L_5, unframe, L_5: and fail give
    // "frame L1; unframe; L1: fail".
    if (!out.empty()) out += after_label ? " " : "; ";
    out += text;
    after_label = text.back() == ':';
  }
  return out;
}

// The code of `expression` as a statement, without the statement's own
// "frame L; ...; unframe; L:" and the procedure's closing proc_fail.
std::string expression_shape(const std::string& expression) {
  std::vector<std::string> lines = code_lines("  " + expression);
  // Four lines are the least that the wrapper itself takes, and testing the size first keeps the
  // indexing here and below in range. The "(unexpected)" prefix matches no expected shape, so the
  // row fails and shows the whole code.
  if (lines.size() < 4 || lines[0].rfind("frame ", 0) != 0 || lines.back() != "proc_fail") return "(unexpected) " + shape(lines);
  std::string label = lines[0].substr(6);
  if (lines[lines.size() - 2] != label + ":" || lines[lines.size() - 3] != "unframe") return "(unexpected) " + shape(lines);
  // The wrapper is cut off before renumbering, so the first label inside the expression is L1
  // whatever number the statement's own label had.
  return shape(std::vector<std::string>(lines.begin() + 1, lines.end() - 3));
}

// One row of a table. The code is compared as exact text, so spacing and label numbers count.
struct Case {
  const char* expression;
  const char* code;
};

// Besides plain operators, the rows fix some special choices: 16rFFFFFFFF wraps to -1 in 32 bits,
// the members of 'cab' come out sorted, and a to b gets an explicit step of one. In a +:= b the
// variable is evaluated once and null_copy provides for its second use, by add and then assign.
// a[b, c] starts with two push_null because it runs subscript twice.
TEST(CodeShapes, LeavesAndOperators) {
  const Case cases[] = {
      {"1", "push_one"},
      {"16rFFFFFFFF", "push_minus_one"},
      {"5", "push_int 5"},
      {"2.5", "push_real 2.5e+00"},
      {"\"s\\n\"", "push_str \"s\\n\""},
      {"'cab'", "push_cset 'abc'"},
      {"x", "arg_var x"},
      {"a", "local_var a"},
      {"s", "static_var s"},
      {"g", "global_var g"},
      {"write", "global_var write"},
      {"&pos", "keyword 25"},
      {"&fail", "fail"},
      {"&null", "push_null"},
      {"-a", "push_null; local_var a; negate"},
      {"!a", "push_null; local_var a; gen_elements"},
      {"a + b", "push_null; local_var a; local_var b; add"},
      {"a := b", "push_null; local_var a; local_var b; assign"},
      {"a +:= b", "push_null; local_var a; null_copy; local_var b; add; assign"},
      {"a ||:= b", "push_null; local_var a; null_copy; local_var b; concat; assign"},
      {"a ?:= b", "push_null; local_var a; copy_top; scan_begin; local_var b; scan_end; assign"},
      {"a to b by c", "push_null; local_var a; local_var b; local_var c; range"},
      {"a to b", "push_null; local_var a; local_var b; push_one; range"},
      {"a[b]", "push_null; local_var a; local_var b; subscript"},
      {"a[b, c]", "push_null; push_null; local_var a; local_var b; subscript; local_var c; subscript"},
      {"a[b:c]", "push_null; local_var a; local_var b; local_var c; section"},
      {"a[b+:c]", "push_null; local_var a; local_var b; null_copy; local_var c; add; section"},
      {"a[b-:c]", "push_null; local_var a; local_var b; null_copy; local_var c; subtract; section"},
      {"a.f", "push_null; local_var a; field_ref f"},
      {"a @ b", "local_var a; local_var b; activate"},
      {"@a", "push_null; local_var a; activate"},
      {"a & b", "local_var a; drop; local_var b"},
      {"a ? b", "local_var a; scan_begin; local_var b; scan_end"},
  };
  // EXPECT lets the remaining rows run after a mismatch, and the streamed expression tells which
  // row failed.
  for (const Case& c : cases) EXPECT_EQ(expression_shape(c.expression), c.code) << c.expression;
}

// An omitted argument or element is pushed as null and counted, so p(a, , ) calls with 3, while
// p() calls with 0. Code for create is placed inline and jumped over: L1 is the way round it and
// L2 its entry. After co_fail it jumps back to L3, so a further activation meets co_fail again.
// p{a} passes a single argument, a list of such co-expressions.
TEST(CodeShapes, CallsAndStructures) {
  const Case cases[] = {
      {"p(a, b)", "global_var p; local_var a; local_var b; call 2"},
      {"p()", "global_var p; call 0"},
      {"p(a, , )", "global_var p; local_var a; push_null; push_null; call 3"},
      {"(a, b, c)", "push_minus_one; local_var a; local_var b; local_var c; call 3"},
      {"(a)", "local_var a"},
      {"[a, , b]", "push_null; local_var a; push_null; local_var b; make_list 3"},
      {"[]", "push_null; make_list 0"},
      {"{a; b}", "frame L1; local_var a; unframe; L1: local_var b"},
      {"create a", "jump L1; L2: frame L3; local_var a; co_result; fail; L3: co_fail; jump L3; L1: create L2"},
      {"p{a}",
       "global_var p; push_null; jump L1; L2: frame L3; local_var a; co_result; fail; L3: co_fail; jump L3; "
       "L1: create L2; make_list 1; call 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(expression_shape(c.expression), c.code) << c.expression;
}

TEST(CodeShapes, ControlStructures) {
  const Case cases[] = {
      {"a | b", "frame L1; local_var a; expr_suspend; jump L2; L1: local_var b; L2:"},
      {"|a", "L1: frame_nofail; local_var a; set_failure L1; expr_suspend"},
      {"a \\ b", "local_var b; limit_init; local_var a; limit_suspend"},
      {"not a", "frame L1; local_var a; unframe; fail; L1: push_null"},
      {"if a then b else c", "frame L1; local_var a; unframe; local_var b; jump L2; L1: local_var c; L2:"},
      {"if a then b", "frame_nofail; local_var a; unframe; local_var b"},
      {"while a do b", "L1: frame_nofail; local_var a; unframe; frame L1; local_var b; unframe; jump L1; L2:"},
      {"while a", "L1: frame_nofail; local_var a; unframe; jump L1; L2:"},
      {"until a do b", "L1: frame L2; local_var a; unframe; fail; L2: frame L1; local_var b; unframe; jump L1; L3:"},
      {"until a", "L1: frame L2; local_var a; unframe; fail; L2: jump L1; L3:"},
      {"every a do b", "frame_nofail; local_var a; drop; frame L1; local_var b; unframe; L1: fail; L2:"},
      {"every a", "frame_nofail; local_var a; drop; L1: fail; L2:"},
      {"repeat a", "L1: frame L1; local_var a; unframe; jump L1; L2:"},
      {"case a of { b: c; default: d }",
       "frame_nofail; local_var a; expr_return; frame L1; null_copy_outer; local_var b; same; unframe; drop; "
       "local_var c; jump L2; L1: drop; local_var d; L2:"},
      {"case a of { default: d; b: c }",
       "frame_nofail; local_var a; expr_return; frame L1; null_copy_outer; local_var b; same; unframe; drop; "
       "local_var c; jump L2; L1: drop; local_var d; L2:"},
      {"case a of { b: c }",
       "frame_nofail; local_var a; expr_return; frame L1; null_copy_outer; local_var b; same; unframe; drop; "
       "local_var c; jump L2; L1: drop; fail; L2:"},
      {"return a", "frame L1; local_var a; proc_return; L1: proc_fail"},
      {"return", "frame L1; push_null; proc_return; L1: proc_fail"},
      {"suspend a", "frame_nofail; local_var a; proc_suspend; fail"},
      {"fail", "proc_fail"},
  };
  for (const Case& c : cases) EXPECT_EQ(expression_shape(c.expression), c.code) << c.expression;
}

// break and next close the frames that the loop and its body opened.
TEST(CodeShapes, BreakAndNext) {
  // The count of unframe before a jump must equal the frames being left. In every a do break it is
  // two, the body's and the loop's; next closes just the body's, since the trailing fail needs the
  // loop's frame to resume a. In every (a & next) no body frame is open, so next only jumps. The
  // value of break is evaluated after the closing. In the last row three frames are closed: two
  // for break and one for next. Code after a jump is still generated, though not reached.
  const Case cases[] = {
      {"repeat break a", "L1: frame L1; unframe; local_var a; jump L2; unframe; jump L1; L2:"},
      {"repeat if a then break b",
       "L1: frame L1; frame_nofail; local_var a; unframe; unframe; local_var b; jump L2; unframe; jump L1; L2:"},
      {"repeat next", "L1: frame L1; unframe; jump L1; unframe; jump L1; L2:"},
      {"while a do (b | break)",
       "L1: frame_nofail; local_var a; unframe; frame L1; frame L2; local_var b; expr_suspend; jump L3; "
       "L2: unframe; push_null; jump L4; L3: unframe; jump L1; L4:"},
      {"while (break a) do b",
       "L1: frame_nofail; unframe; local_var a; jump L2; unframe; frame L1; local_var b; unframe; jump L1; L2:"},
      {"every a do break",
       "frame_nofail; local_var a; drop; frame L1; unframe; unframe; push_null; jump L2; unframe; L1: fail; L2:"},
      {"every a do next", "frame_nofail; local_var a; drop; frame L1; unframe; jump L1; unframe; L1: fail; L2:"},
      {"every (a & next)", "frame_nofail; local_var a; drop; jump L1; drop; L1: fail; L2:"},
      {"every a do not next",
       "frame_nofail; local_var a; drop; frame L1; frame L2; unframe; unframe; jump L1; unframe; fail; "
       "L2: push_null; unframe; L1: fail; L3:"},
      // The value of break is outside the loop it leaves: break next goes on
      // with the outer loop, closing only the outer loop's frames.
      {"repeat every a do break next",
       "L1: frame L1; frame_nofail; local_var a; drop; frame L2; unframe; unframe; unframe; jump L1; jump L3; "
       "unframe; L2: fail; L3: unframe; jump L1; L4:"},
  };
  for (const Case& c : cases) EXPECT_EQ(expression_shape(c.expression), c.code) << c.expression;
}

// The procedure body: each statement bounded, proc_fail at the end, the
// initial clause guarded by once.
TEST(CodeShapes, ProcedureBodies) {
  // L1 both ends the first statement and starts the second, so a failing statement simply goes on
  // to the next one.
  EXPECT_EQ(shape(code_lines("  a\n  b")), "frame L1; local_var a; unframe; L1: frame L2; local_var b; unframe; L2: proc_fail");
  // The label given to once is also the clause's failure label, so skipping the clause and failing
  // in it continue at the same place.
  EXPECT_EQ(shape(code_lines("  initial a")), "once L1; frame L1; local_var a; unframe; L1: proc_fail");
  EXPECT_EQ(shape(code_lines("")), "proc_fail");
}

}  // namespace
