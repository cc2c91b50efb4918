// S-expression images of syntax trees, for tests and for looking at what the
// parser made of a program. Expressions print as
//   42  1.5  "text"  'cset'  &pos  name  _ (an omitted item)
//   (OP operand) (OP left right) (OP:= target value)   operators by spelling
//   (KIND child ...)                                    other nodes by kind name
// With bindings shown, identifiers read name#local0, name#arg1, name#static2,
// name#global3, and fields name#4 (the field number).
#pragma once

#include <string>

#include "tools/translator/ast.h"

struct PrintOptions {
  bool bindings = false;
};

std::string print_node(const Node& node, const PrintOptions& options = {});
std::string print_program(const Program& program, const PrintOptions& options = {});
