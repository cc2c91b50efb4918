// Operators, calls and the structure-building forms. An operator's argument
// array starts with its result slot, pushed (as null) before the operands.
#include "interp/opcodes.h"
#include "tools/translator/codegen.h"

void CodeGenerator::gen_operator(uint16_t opcode, const Node& node) {
  emit(OP_PUSH_NULL);
  for (const NodePtr& kid : node.kids) gen(*kid);
  emit(opcode);
}

void CodeGenerator::gen_unary(const Node& node) {
  const Node& operand = *node.kids[0];
  switch (node.unary_op) {
    case UnaryOp::Not: gen_not(operand); return;
    case UnaryOp::RepeatedAlternation: gen_repeated_alternation(operand); return;
    default: gen_operator(unary_info(node.unary_op).opcode, node); return;
  }
}

void CodeGenerator::gen_binary(const Node& node) {
  switch (node.binary_op) {
    case BinaryOp::Limit: gen_limitation(node); return;
    case BinaryOp::Alternation: gen_alternation(node); return;
    case BinaryOp::Conjunction:
      // <e1>; drop; <e2>
      gen(*node.kids[0]);
      emit(OP_DROP);
      gen(*node.kids[1]);
      return;
    case BinaryOp::Scan:
      // <e1>; scan_begin; <e2>; scan_end
      gen(*node.kids[0]);
      emit(OP_SCAN_BEGIN);
      gen(*node.kids[1]);
      emit(OP_SCAN_END);
      return;
    case BinaryOp::Activate:
      // <e1>; <e2>; activate: the transmitted value takes the result's place.
      gen(*node.kids[0]);
      gen(*node.kids[1]);
      emit(OP_ACTIVATE);
      return;
    default: gen_operator(binary_info(node.binary_op).opcode, node); return;
  }
}

// e1 op:= e2:  push_null; <e1>; null_copy; <e2>; OP; assign
// e1 ?:= e2:   push_null; <e1>; copy_top; scan_begin; <e2>; scan_end; assign
void CodeGenerator::gen_aug_assign(const Node& node) {
  emit(OP_PUSH_NULL);
  gen(*node.kids[0]);
  if (node.binary_op == BinaryOp::Scan) {
    emit(OP_COPY_TOP);
    emit(OP_SCAN_BEGIN);
    gen(*node.kids[1]);
    emit(OP_SCAN_END);
  } else {
    emit(OP_NULL_COPY);
    gen(*node.kids[1]);
    emit(binary_info(node.binary_op).opcode);
  }
  emit(OP_ASSIGN);
}

// push_null; <e1>; <e2>; <e3> (push_one without by); range
void CodeGenerator::gen_to_by(const Node& node) {
  emit(OP_PUSH_NULL);
  gen(*node.kids[0]);
  gen(*node.kids[1]);
  if (node.kids.size() > 2)
    gen(*node.kids[2]);
  else
    emit(OP_PUSH_ONE);
  emit(OP_RANGE);
}

// <e>; <e1> .. <en>; call n
void CodeGenerator::gen_call(const Node& node) {
  for (const NodePtr& kid : node.kids) gen(*kid);
  emit_number(OP_CALL, static_cast<int64_t>(node.kids.size()) - 1);
}

// <e>; push_null; <create e1> .. <create en>; make_list n; call 1
void CodeGenerator::gen_coexpr_call(const Node& node) {
  gen(*node.kids[0]);
  emit(OP_PUSH_NULL);
  for (size_t i = 1; i < node.kids.size(); ++i) gen_create(*node.kids[i]);
  emit_number(OP_MAKE_LIST, static_cast<int64_t>(node.kids.size()) - 1);
  emit_number(OP_CALL, 1);
}

// e[i+:j] and e[i-:j]: push_null; <e>; <i>; null_copy; <j>; add (subtract); section
void CodeGenerator::gen_section(const Node& node, uint16_t length_opcode) {
  emit(OP_PUSH_NULL);
  gen(*node.kids[0]);
  gen(*node.kids[1]);
  emit(OP_NULL_COPY);
  gen(*node.kids[2]);
  emit(length_opcode);
  emit(OP_SECTION);
}

// push_null; <e>; field_ref FIELD
void CodeGenerator::gen_field(const Node& node) {
  emit(OP_PUSH_NULL);
  gen(*node.kids[0]);
  emit_named(OP_FIELD_REF, CodeOperand::Kind::Field, node.text, node.field_number);
}

// push_minus_one; <e1> .. <en>; call n: -1(e1, ..., en) selects the last.
void CodeGenerator::gen_mutual(const Node& node) {
  emit(OP_PUSH_MINUS_ONE);
  for (const NodePtr& kid : node.kids) gen(*kid);
  emit_number(OP_CALL, static_cast<int64_t>(node.kids.size()));
}

// Each expression but the last bounded, then the last.
void CodeGenerator::gen_compound(const Node& node) {
  for (size_t i = 0; i + 1 < node.kids.size(); ++i) gen_bounded(*node.kids[i]);
  gen(*node.kids.back());
}

// push_null; <e1> .. <en>; make_list n
void CodeGenerator::gen_list(const Node& node) {
  emit(OP_PUSH_NULL);
  for (const NodePtr& kid : node.kids) gen(*kid);
  emit_number(OP_MAKE_LIST, static_cast<int64_t>(node.kids.size()));
}
