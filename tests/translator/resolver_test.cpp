/*
 * Checks what names are bound to once a program is parsed and resolved. The sources go through
 * parse_text, and the result is read from the tree printed with bindings, from the symbol lists in
 * the program, or from the diagnostics. Covered are the numbering of globals, statics, locals and
 * fields, which declaration hides which, and the errors for duplicate, missing or misplaced names.
 */
#include "tools/translator/resolver.h"

#include <gtest/gtest.h>

#include "tests/translator/parse_helpers.h"

namespace {

// With bindings on, a name prints as name#kind and number, such as t#local0, and a field as
// second#1.
std::string resolved(const FrontendResult& r) { return print_program(r.program, {.bindings = true}); }

// Global numbers start with main, even though helper is declared first here, then go on with the
// other procedure, the record, the declared variables and last the built-ins in use. Statics are
// numbered through the whole program: seen is 0, so calls and total in main are 1 and 2.
TEST(Resolver, BindingsOfEveryKind) {
  FrontendResult r = parse_text(
      "global counter, write\n"
      "record pair(first, second)\n"
      "procedure helper(a)\n"
      "  static seen\n"
      "  return image(a) || seen\n"
      "end\n"
      "procedure main(x, y[])\n"
      "  local t\n"
      "  static calls, total\n"
      "  t := pair(x, y).second\n"
      "  counter := helper(t) || map(t) || image(t)\n"
      "  write(calls, total, main)\n"
      "end\n");
  EXPECT_EQ(r.diagnostics.to_text(), "");
  EXPECT_EQ(resolved(r),
            "(global counter write)\n"
            "(record pair first second)\n"
            "(procedure helper (params a)\n"
            "  (static seen)\n"
            "  (return (|| (call image#global5 a#arg0) seen#static0)))\n"
            "(procedure main (params x y[])\n"
            "  (local t)\n"
            "  (static calls total)\n"
            "  (:= t#local0 (field (call pair#global2 x#arg0 y#arg1) second#1))\n"
            "  (:= counter#global3 (|| (|| (call helper#global1 t#local0) (call map#global6 t#local0)) (call image#global5 t#local0)))\n"
            "  (call write#global4 calls#static1 total#static2 main#global0))\n");
  const std::vector<GlobalSymbol>& g = r.program.global_symbols;
  ASSERT_EQ(g.size(), 7u);
  EXPECT_EQ(g[0].name, "main");
  EXPECT_EQ(g[0].kind, GlobalKind::Procedure);
  // For a procedure, index is its place in program.procedures, which keeps source order: main is
  // the second one there, hence 1, although its global number is 0.
  EXPECT_EQ(g[0].index, 1);
  EXPECT_EQ(g[2].kind, GlobalKind::Record);
  EXPECT_EQ(g[4].name, "write");
  EXPECT_EQ(g[4].kind, GlobalKind::Variable);  // the declaration hides the built-in
  EXPECT_EQ(g[5].kind, GlobalKind::Builtin);
  EXPECT_EQ(g[5].index, 21);                   // image
  EXPECT_EQ(g[6].index, 30);                   // map
  EXPECT_EQ(r.program.static_count, 3);
  // The first procedure holds one static, so those of main begin at 1.
  EXPECT_EQ(r.program.procedures[1].first_static, 1);
}

// Both a parameter and a local are found before the global level, so "write" here is a plain
// variable and the built-in gets no part in the assignment.
TEST(Resolver, LocalsHideGlobalsAndBuiltins) {
  FrontendResult r = parse_text(
      "global g\n"
      "procedure main(g)\n"
      "  local write\n"
      "  write := g\n"
      "end\n");
  EXPECT_EQ(r.diagnostics.to_text(), "");
  EXPECT_NE(resolved(r).find("(:= write#local0 g#arg0)"), std::string::npos);
}

// A field name has one number across all records. Record a gives x and y the numbers 0 and 1; b
// adds just z as 2, although x and y stand at other places in it.
TEST(Resolver, FieldsAreNumberedByFirstDeclaration) {
  FrontendResult r = parse_text(
      "record a(x, y)\n"
      "record b(y, z, x)\n"
      "procedure main()\n"
      "  local r\n"
      "  r.x; r.y; r.z\n"
      "end\n");
  EXPECT_EQ(r.diagnostics.to_text(), "");
  EXPECT_EQ(r.program.field_names, (std::vector<std::string>{"x", "y", "z"}));
  EXPECT_NE(resolved(r).find("(field r#local0 x#0)\n  (field r#local0 y#1)\n  (field r#local0 z#2)"),
            std::string::npos);
}

TEST(Resolver, UndeclaredIdentifiersBecomeLocalsWithAWarning) {
  FrontendResult r = parse_text(
      "procedure main()\n"
      "  local a\n"
      "  b := a\n"
      "  b := c + b\n"
      "end\n"
      "procedure other()\n"
      "  b\n"
      "end\n");
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.diagnostics.to_text(),
            "File t.nlt; Line 3 # warning: undeclared identifier \"b\" in procedure main (taken as a local)\n"
            "File t.nlt; Line 4 # warning: undeclared identifier \"c\" in procedure main (taken as a local)\n"
            "File t.nlt; Line 7 # warning: undeclared identifier \"b\" in procedure other (taken as a local)\n");
  const ProcedureDecl& main = r.program.procedures[0];
  // Implicit locals go after the declared ones and are left out of this count: a is declared, then
  // b and c are added, making three locals in total.
  EXPECT_EQ(main.declared_local_count, 1u);
  ASSERT_EQ(main.locals.size(), 3u);
  EXPECT_NE(resolved(r).find("(:= b#local1 (+ c#local2 b#local1))"), std::string::npos);
}

TEST(Resolver, NameErrors) {
  struct Case {
    const char* source;
    const char* diagnostics;
  } cases[] = {
      {"procedure main() end\nprocedure main() end\n",
       "File t.nlt; Line 2 # duplicate declaration of \"main\"\n"},
      {"global f\nprocedure f() end\nprocedure main() end\n",
       "File t.nlt; Line 2 # duplicate declaration of \"f\"\n"},
      {"record r(a)\nglobal r\nprocedure main() end\n",
       "File t.nlt; Line 2 # duplicate declaration of \"r\"\n"},
      {"global g, g\nglobal g\nprocedure main() end\n", ""},
      {"procedure main(a, a) end\n", "File t.nlt; Line 1 # \"a\" declared twice in procedure main\n"},
      {"procedure main(a)\n local b, a\n static b\nend\n",
       "File t.nlt; Line 2 # \"a\" declared twice in procedure main\n"
       "File t.nlt; Line 3 # \"b\" declared twice in procedure main\n"},
      {"record r(a, b, a)\nprocedure main() end\n",
       "File t.nlt; Line 1 # field \"a\" declared twice in record r\n"},
      {"record r(a)\nprocedure main()\n local x\n x.b\nend\n",
       "File t.nlt; Line 4 # no record has a field \"b\"\n"},
      {"procedure helper() end\n", "File t.nlt; Line 0 # no procedure \"main\" in the program\n"},
      {"procedure main()\n break\nend\n", "File t.nlt; Line 2 # \"break\" outside a loop\n"},
      {"procedure main()\n if 1 then next\nend\n", "File t.nlt; Line 2 # \"next\" outside a loop\n"},
      {"procedure main()\n while 1 do break break\nend\n", "File t.nlt; Line 2 # \"break\" outside a loop\n"},
      {"procedure main()\n repeat create break\nend\n", "File t.nlt; Line 2 # \"break\" outside a loop\n"},
      {"procedure main()\n every 1 do while 2 do break next\n until (break) do next\n repeat {\n  next\n }\nend\n",
       ""},
  };
  // Rows with an empty string must resolve without any message, warnings included.
  for (const Case& c : cases) EXPECT_EQ(parse_text(c.source).diagnostics.to_text(), c.diagnostics) << c.source;
}

}  // namespace
