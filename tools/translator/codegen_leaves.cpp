// Emission, frames, and the leaves of the tree: literals, keywords, names.
#include <bit>

#include "interp/opcodes.h"
#include "tools/translator/codegen.h"

// The item takes the source position held in pos_ at this moment, so pos_ has to be current before
// the call.
void CodeGenerator::emit(uint16_t opcode) {
  CodeItem& item = code_->items.emplace_back();
  item.opcode = opcode;
  item.pos = pos_;
}

void CodeGenerator::emit_operand(uint16_t opcode, CodeOperand&& operand) {
  CodeItem& item = code_->items.emplace_back();
  item.opcode = opcode;
  item.operand = std::move(operand);
  item.pos = pos_;
}

void CodeGenerator::emit_named(uint16_t opcode, CodeOperand::Kind kind, const std::string& name, int64_t index) {
  emit_operand(opcode, CodeOperand::named(kind, name, index));
}

void CodeGenerator::emit_number(uint16_t opcode, int64_t number) {
  emit_operand(opcode, CodeOperand::of_number(number));
}

void CodeGenerator::emit_to(uint16_t opcode, int label) { emit_operand(opcode, CodeOperand::of_label(label)); }

// A label is only a number drawn from code_'s counter. It gets its place in the code when place()
// is called, and emit_to may refer to it before that.
int CodeGenerator::new_label() { return code_->label_count++; }

// The label goes into the same list as the instructions, as an item of its own kind, and unlike
// them it is given no pos.
void CodeGenerator::place(int label) {
  CodeItem& item = code_->items.emplace_back();
  item.kind = CodeItem::Kind::Label;
  item.label = label;
}

// A negative failure_label emits the opcode without an operand. Label 0 is a real label, hence the
// test for >= 0.
void CodeGenerator::open_frame(uint16_t opcode, int failure_label) {
  if (failure_label >= 0)
    emit_to(opcode, failure_label);
  else
    emit(opcode);
  // The count follows emission, not execution, so an open_frame without its close_frame leaves it
  // one too high for everything emitted afterwards.
  ++open_frames_;
}

void CodeGenerator::close_frame(uint16_t opcode) {
  emit(opcode);
  --open_frames_;
}

void CodeGenerator::gen_leaf(const Node& node) {
  using Kind = CodeOperand::Kind;
  switch (node.kind) {
    case NodeKind::IntLiteral: gen_int(node.int_value); return;
    case NodeKind::RealLiteral:
      // The operand holds the bit pattern rather than a converted number, so no digit is lost: 1.0
      // is stored as 0x3FF0000000000000.
      emit_operand(OP_PUSH_REAL, {Kind::Real, 0, std::bit_cast<uint64_t>(node.real_value), {}});
      return;
    case NodeKind::StringLiteral: emit_operand(OP_PUSH_STR, CodeOperand::named(Kind::String, node.text)); return;
    case NodeKind::CsetLiteral: emit_operand(OP_PUSH_CSET, CodeOperand::named(Kind::Cset, node.text)); return;
    case NodeKind::Keyword: gen_keyword(node); return;
    case NodeKind::Identifier: gen_identifier(node); return;
    default: emit(OP_PUSH_NULL); return;  // an omitted item: &null
  }
}

// 1 and -1 have instructions that need no operand; 0, 2 and the rest carry their value as a
// number.
void CodeGenerator::gen_int(int32_t value) {
  if (value == 1)
    emit(OP_PUSH_ONE);
  else if (value == -1)
    emit(OP_PUSH_MINUS_ONE);
  else
    emit_number(OP_PUSH_INT, value);
}

void CodeGenerator::gen_keyword(const Node& node) {
  if (!node.keyword) {
    emit(OP_PUSH_NULL);
    return;
  }
  switch (node.keyword->action) {
    // The table's number becomes the operand, so &pos emits OP_KEYWORD with 25.
    case KeywordAction::Instruction: emit_number(OP_KEYWORD, node.keyword->number); break;
    case KeywordAction::Fail: emit(OP_FAIL); break;
    case KeywordAction::PushNull: emit(OP_PUSH_NULL); break;
  }
}

void CodeGenerator::gen_identifier(const Node& node) {
  const Binding& b = node.binding;
  using Kind = CodeOperand::Kind;
  switch (b.kind) {
    case BindingKind::Argument:
      emit_operand(OP_ARG_VAR, CodeOperand::named(Kind::Argument, proc_->params[b.index].name, b.index));
      return;
    case BindingKind::Local:
      emit_operand(OP_LOCAL_VAR, CodeOperand::named(Kind::Local, proc_->locals[b.index].name, b.index));
      return;
    case BindingKind::Static:
      // Static indexes run on from first_static: with first_static 5, index 7 finds its name in
      // statics[2], while the operand keeps 7.
      emit_operand(OP_STATIC_VAR,
                   CodeOperand::named(Kind::Static, proc_->statics[b.index - proc_->first_static].name, b.index));
      return;
    case BindingKind::Global:
      emit_operand(OP_GLOBAL_VAR, CodeOperand::named(Kind::Global, program_.global_symbols[b.index].name, b.index));
      return;
    case BindingKind::Unresolved:
      break;
  }
  emit(OP_PUSH_NULL);  // not reached: code is generated only for resolved programs
}
