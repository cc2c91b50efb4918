// Control structures. Each loop records how many expression frames were open
// where it starts; break and next close the frames opened since.
#include "interp/opcodes.h"
#include "tools/translator/codegen.h"

namespace {
const Node* optional_kid(const Node& node, size_t index) {
  return index < node.kids.size() ? node.kids[index].get() : nullptr;
}
}  // namespace

CodeGenerator::Loop& CodeGenerator::enter_loop(NodeKind kind, int next_label) {
  loops_.push_back({kind, new_label(), next_label, open_frames_});
  return loops_.back();
}

void CodeGenerator::leave_loop() {
  // Only break reaches the end of a loop, with the loop's frames closed.
  open_frames_ = loops_.back().base_frames;
  place(loops_.back().break_label);
  loops_.pop_back();
}

void CodeGenerator::unframe_times(int count) {
  for (int i = 0; i < count; ++i) emit(OP_UNFRAME);
}

void CodeGenerator::gen_value_or_null(const Node& node) {
  if (const Node* value = optional_kid(node, 0))
    gen(*value);
  else
    emit(OP_PUSH_NULL);
}

// frame L; <e>; unframe; fail; L: push_null
void CodeGenerator::gen_not(const Node& operand) {
  int succeeded = new_label();
  open_frame(OP_FRAME, succeeded);
  gen(operand);
  close_frame(OP_UNFRAME);
  emit(OP_FAIL);
  place(succeeded);
  emit(OP_PUSH_NULL);
}

// L1: frame_nofail; <e>; set_failure L1; expr_suspend
void CodeGenerator::gen_repeated_alternation(const Node& operand) {
  int round = new_label();
  place(round);
  open_frame(OP_FRAME_NOFAIL);
  gen(operand);
  emit_to(OP_SET_FAILURE, round);
  close_frame(OP_EXPR_SUSPEND);
}

// frame L1; <e1>; expr_suspend; jump L2; L1: <e2>; L2:
void CodeGenerator::gen_alternation(const Node& node) {
  int second = new_label(), done = new_label();
  open_frame(OP_FRAME, second);
  gen(*node.kids[0]);
  close_frame(OP_EXPR_SUSPEND);
  emit_to(OP_JUMP, done);
  place(second);
  gen(*node.kids[1]);
  place(done);
}

// <n>; limit_init; <e>; limit_suspend
void CodeGenerator::gen_limitation(const Node& node) {
  gen(*node.kids[1]);
  emit(OP_LIMIT_INIT);
  ++open_frames_;  // limit_init goes on as frame_nofail
  gen(*node.kids[0]);
  close_frame(OP_LIMIT_SUSPEND);
}

// With else: frame L1; <e1>; unframe; <e2>; jump L2; L1: <e3>; L2:
// Without:   frame_nofail; <e1>; unframe; <e2>
void CodeGenerator::gen_if(const Node& node) {
  const Node* otherwise = optional_kid(node, 2);
  if (!otherwise) {
    open_frame(OP_FRAME_NOFAIL);
    gen(*node.kids[0]);
    close_frame(OP_UNFRAME);
    gen(*node.kids[1]);
    return;
  }
  int else_label = new_label(), done = new_label();
  open_frame(OP_FRAME, else_label);
  gen(*node.kids[0]);
  close_frame(OP_UNFRAME);
  gen(*node.kids[1]);
  emit_to(OP_JUMP, done);
  place(else_label);
  gen(*otherwise);
  place(done);
}

// while: C: frame_nofail; <e1>; unframe; frame C; <e2>; unframe; jump C; B:
// until: C: frame L; <e1>; unframe; fail; L: frame C; <e2>; unframe; jump C; B:
// Without a body, "frame C; <e2>; unframe" is left out.
void CodeGenerator::gen_while(const Node& node, bool until) {
  int top = new_label();
  place(top);
  enter_loop(node.kind, top);
  int go_on = until ? new_label() : -1;
  open_frame(until ? OP_FRAME : OP_FRAME_NOFAIL, go_on);
  gen(*node.kids[0]);
  close_frame(OP_UNFRAME);
  if (until) {
    emit(OP_FAIL);
    place(go_on);
  }
  if (const Node* body = optional_kid(node, 1)) {
    open_frame(OP_FRAME, top);
    gen(*body);
    close_frame(OP_UNFRAME);
  }
  emit_to(OP_JUMP, top);
  leave_loop();
}

// frame_nofail; <e1>; drop; frame C; <e2>; unframe; C: fail; B:
// Without a body, "frame C; <e2>; unframe" is left out.
void CodeGenerator::gen_every(const Node& node) {
  int resume = new_label();
  enter_loop(NodeKind::Every, resume);
  open_frame(OP_FRAME_NOFAIL);
  gen(*node.kids[0]);
  emit(OP_DROP);
  if (const Node* body = optional_kid(node, 1)) {
    open_frame(OP_FRAME, resume);
    gen(*body);
    close_frame(OP_UNFRAME);
  }
  place(resume);
  emit(OP_FAIL);
  leave_loop();
}

// C: frame C; <e>; unframe; jump C; B:
void CodeGenerator::gen_repeat(const Node& node) {
  int top = new_label();
  place(top);
  enter_loop(NodeKind::Repeat, top);
  open_frame(OP_FRAME, top);
  gen(*node.kids[0]);
  close_frame(OP_UNFRAME);
  emit_to(OP_JUMP, top);
  leave_loop();
}

// frame_nofail; <e>; expr_return;
// per selector: frame Ln; null_copy_outer; <ci>; same; unframe; drop; <ei>; jump E; Ln:
// then: drop; <ed>  (or drop; fail);  E:
void CodeGenerator::gen_case(const Node& node) {
  open_frame(OP_FRAME_NOFAIL);
  gen(*node.kids[0]);
  close_frame(OP_EXPR_RETURN);
  int done = new_label();
  const Node* default_clause = nullptr;
  for (size_t i = 1; i < node.kids.size(); ++i) {
    const Node& clause = *node.kids[i];
    if (clause.kind == NodeKind::DefaultClause) {
      default_clause = &clause;
      continue;
    }
    SourcePos saved = pos_;
    pos_ = clause.pos;
    int next_clause = new_label();
    open_frame(OP_FRAME, next_clause);
    emit(OP_NULL_COPY_OUTER);
    gen(*clause.kids[0]);
    emit(OP_SAME);
    close_frame(OP_UNFRAME);
    emit(OP_DROP);
    gen(*clause.kids[1]);
    emit_to(OP_JUMP, done);
    place(next_clause);
    pos_ = saved;
  }
  emit(OP_DROP);
  if (default_clause) {
    gen(*default_clause->kids[0]);
  } else {
    emit(OP_FAIL);
  }
  place(done);
}

// unframe for each frame the loop opened; <e>; jump B. The value belongs to
// the context outside the loop (it may break or go on with an outer loop).
void CodeGenerator::gen_break(const Node& node) {
  if (loops_.empty()) return;  // not reached: the resolver reports it
  Loop loop = loops_.back();
  const int frames_here = open_frames_;
  unframe_times(frames_here - loop.base_frames);
  loops_.pop_back();
  open_frames_ = loop.base_frames;
  gen_value_or_null(node);
  emit_to(OP_JUMP, loop.break_label);
  loops_.push_back(loop);
  open_frames_ = frames_here;
}

// unframe for each frame the loop's round opened; jump C. The generator of
// every stays open: "C: fail" resumes it.
void CodeGenerator::gen_next() {
  if (loops_.empty()) return;  // not reached: the resolver reports it
  const Loop& loop = loops_.back();
  int kept = loop.kind == NodeKind::Every ? 1 : 0;
  unframe_times(open_frames_ - loop.base_frames - kept);
  emit_to(OP_JUMP, loop.next_label);
}

// frame L; <e>; proc_return; L: proc_fail
void CodeGenerator::gen_return(const Node& node) {
  int failed = new_label();
  const int frames_here = open_frames_;
  open_frame(OP_FRAME, failed);
  gen_value_or_null(node);
  emit(OP_PROC_RETURN);
  place(failed);
  open_frames_ = frames_here;
  emit(OP_PROC_FAIL);
}

// frame_nofail; <e>; proc_suspend; fail
void CodeGenerator::gen_suspend(const Node& node) {
  const int frames_here = open_frames_;
  open_frame(OP_FRAME_NOFAIL);
  gen_value_or_null(node);
  emit(OP_PROC_SUSPEND);
  emit(OP_FAIL);
  open_frames_ = frames_here;
}

// jump S; B: frame F; <e>; co_result; fail; F: co_fail; jump F; S: create B
// The body runs on its own stack: no loop and no frame around it reaches in.
void CodeGenerator::gen_create(const Node& body) {
  SourcePos saved_pos = pos_;
  std::vector<Loop> saved_loops;
  saved_loops.swap(loops_);
  const int saved_frames = open_frames_;
  open_frames_ = 0;

  int start = new_label(), entry = new_label(), failed = new_label();
  emit_to(OP_JUMP, start);
  place(entry);
  open_frame(OP_FRAME, failed);
  gen(body);
  emit(OP_CO_RESULT);
  emit(OP_FAIL);
  place(failed);
  emit(OP_CO_FAIL);
  emit_to(OP_JUMP, failed);
  place(start);
  emit_to(OP_CREATE, entry);

  open_frames_ = saved_frames;
  loops_.swap(saved_loops);
  pos_ = saved_pos;
}
