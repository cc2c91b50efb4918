// The code generator: the resolved tree of a procedure to its instructions,
// in the code shapes of the language note (tests/translator/
// codegen_shapes_test.cpp shows each one as generated).
//
// Every expression's code leaves one value on the stack when it succeeds.
// Control structures keep count of the expression frames that are open at
// each point of the code they generate, so that break and next can close the
// ones their loop opened. The walk recurses once per tree level with small
// frames (the front end bounds trees at MAX_TREE_HEIGHT levels): operands
// and other temporaries are built in the emission routines, which return
// before the walk goes deeper.
#pragma once

#include <vector>

#include "tools/translator/ast.h"
#include "tools/translator/procedure_code.h"

class CodeGenerator {
 public:
  explicit CodeGenerator(const Program& program) : program_(program) {}

  ProcedureCode generate(const ProcedureDecl& proc);

 private:
  // Emission and the leaves of the tree (codegen_leaves.cpp). Instructions
  // take the position of the node being generated. Operands are built inside
  // these routines, so that the recursive ones keep small frames.
  void emit(uint16_t opcode);
  void emit_number(uint16_t opcode, int64_t number);
  void emit_to(uint16_t opcode, int label);
  void emit_operand(uint16_t opcode, CodeOperand&& operand);
  void emit_named(uint16_t opcode, CodeOperand::Kind kind, const std::string& name, int64_t index);
  int new_label();
  void place(int label);
  // Frame instructions, counting the open frames.
  void open_frame(uint16_t opcode, int failure_label = -1);
  void close_frame(uint16_t opcode);  // unframe, expr_suspend, expr_return, limit_suspend
  void gen_leaf(const Node& node);    // literals, keywords, identifiers, omitted items
  void gen_identifier(const Node& node);
  void gen_keyword(const Node& node);
  void gen_int(int32_t value);

  // Expressions (codegen.cpp).
  void gen(const Node& node);
  void gen_bounded(const Node& node);  // frame L; <e>; unframe; L:

  // Operators and structures (codegen_expressions.cpp).
  void gen_unary(const Node& node);
  void gen_binary(const Node& node);
  void gen_aug_assign(const Node& node);
  void gen_to_by(const Node& node);
  void gen_call(const Node& node);
  void gen_coexpr_call(const Node& node);
  void gen_section(const Node& node, uint16_t length_opcode);
  void gen_field(const Node& node);
  void gen_mutual(const Node& node);
  void gen_compound(const Node& node);
  void gen_list(const Node& node);
  void gen_operator(uint16_t opcode, const Node& node);  // push_null; <kids>; OP

  // Control structures (codegen_control.cpp).
  void gen_not(const Node& operand);
  void gen_repeated_alternation(const Node& operand);
  void gen_alternation(const Node& node);
  void gen_limitation(const Node& node);
  void gen_if(const Node& node);
  void gen_while(const Node& node, bool until);
  void gen_every(const Node& node);
  void gen_repeat(const Node& node);
  void gen_case(const Node& node);
  void gen_break(const Node& node);
  void gen_next();
  void gen_return(const Node& node);
  void gen_suspend(const Node& node);
  void gen_create(const Node& body);
  void gen_value_or_null(const Node& node);  // the child, or push_null without one
  void unframe_times(int count);

  struct Loop {
    NodeKind kind;
    int break_label;
    int next_label;
    int base_frames;  // frames open where the loop starts
  };
  Loop& enter_loop(NodeKind kind, int next_label);
  void leave_loop();

  const Program& program_;
  const ProcedureDecl* proc_ = nullptr;
  ProcedureCode* code_ = nullptr;
  SourcePos pos_;
  int open_frames_ = 0;
  std::vector<Loop> loops_;
};
