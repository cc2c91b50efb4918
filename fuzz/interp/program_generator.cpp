#include "fuzz/interp/program_generator.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>
#include <string>

#include "fuzz/interp/choices.h"
#include "fuzz/interp/icode_image.h"
#include "interp/opcodes.h"
#include "runtime/descriptor.h"

namespace {
constexpr uint32_t CODE_LIMIT = 6000;  // past this many bytes of code, only leaves
constexpr int MAX_DEPTH = 5;
constexpr uint32_t PROC_BLOCK_HEADER = 36;
constexpr uint32_t HIGHEST_BUILTIN = 80;  // numbers past the table's end load as null
constexpr uint32_t KEYWORD_LIMIT = 36;    // keyword numbers 1..34, and a little beyond
constexpr uint32_t MISSING_KEYWORDS[] = {14, 23};
constexpr uint32_t VARIABLE_KEYWORDS[] = {9, 25, 26, 30, 32};

constexpr int32_t INTERESTING_INTEGERS[] = {0, 1, -1, 2, 3, 7, 10, 100, 255, 256, 1000, 65535, 65536,
                                            std::numeric_limits<int32_t>::max(),
                                            std::numeric_limits<int32_t>::min()};
constexpr const char* INTERESTING_TEXTS[] = {"",      "a",     "abc",  "hello, world", "123",   "-7",     " 2.5e3 ",
                                             "16rFF", "write", "image", "+",           "||",    "proc",   "r",
                                             "w",     "rw",    "ab\ncd", "  x  ",      "1e400", "0.5",    "\t"};
constexpr double INTERESTING_REALS[] = {0.0, -0.0, 0.5, 1.5, -2.25, 1e300, -1e-300, 2147483648.0, -2147483648.0,
                                        1e20, std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::quiet_NaN()};

struct ProcPlan {
  Label block;
  int32_t param_count;  // negative: the last parameter collects the rest
  int32_t dynamic_count;
  int32_t static_count;
  int32_t first_static;
  uint32_t offset = 0;  // of the block, once placed
};

struct RecordPlan {
  Label block;
  std::vector<uint32_t> fields;  // field numbers, in the record's order
  uint32_t offset = 0;
};

struct Literal {
  Label label;
  bool is_real;
  double real;
  uint8_t bits[32];
  int32_t count;
};

class Generator {
 public:
  Generator(const uint8_t* data, size_t size) : in_(data, size) {}
  GeneratedProgram run();

 private:
  // Plans.
  void choose_settings(GeneratedProgram& out);
  void plan_program();
  void plan_literals();
  // Code.
  void emit_procedure(size_t index);
  void emit_block_header(uint32_t size, uint32_t entry, int32_t params, int32_t dynamics, int32_t statics,
                         int32_t first_static, std::string_view name);
  void emit_name(std::string_view name);
  void statement(int depth);
  void expression(int depth);
  void leaf();
  void variable(int depth);
  void raw_instruction();
  void emit_operands(Operands kind);
  void coexpr_body(Label body);
  void mark_line();
  bool room(int depth) const { return depth < MAX_DEPTH && code_.here() < CODE_LIMIT && !in_.exhausted(); }
  // Operands.
  int32_t integer();
  void string_operands();
  uint32_t global_index();
  uint32_t keyword_number();
  Label jump_target();
  // Data areas.
  void emit_records();
  void emit_literals();
  void emit_data();
  void put_desc(Bytes& area, uint32_t tag, uint32_t val) {
    put32(area, tag);
    put32(area, val);
  }
  void put_name(Bytes& area, std::string_view text) {
    put_desc(area, static_cast<uint32_t>(text.size()), strings_.add(text, true));
  }

  Choices in_;
  bool hostile_ = true;
  CodeArea code_;
  StringPool strings_;
  DataAreas data_;
  int32_t initial_trace_ = 0;

  std::vector<ProcPlan> procs_;
  std::vector<RecordPlan> records_;
  uint32_t field_count_ = 0;
  std::vector<uint32_t> builtins_;
  uint32_t extra_globals_ = 0;
  int32_t static_total_ = 0;
  std::vector<Literal> literals_;
  std::vector<std::pair<uint32_t, uint32_t>> texts_;  // string constants: length, offset

  // The procedure being written.
  const ProcPlan* proc_ = nullptr;
  std::vector<Label> jump_targets_;
  std::vector<Label> pending_bodies_;
  uint16_t line_ = 1;
};

void Generator::choose_settings(GeneratedProgram& out) {
  struct Setting {
    const char* name;
    const char* values[4];
  };
  static constexpr Setting SETTINGS[] = {
      {"STRSIZE", {"200", "1000", "4000", "20000"}},  {"HEAPSIZE", {"500", "2000", "8000", "30000"}},
      {"COEXPSIZE", {"60", "200", "1000", "16383"}},  {"MSTKSIZE", {"100", "400", "1500", "16383"}},
      {"QLSIZE", {"0", "4", "50", "500"}},
  };
  uint8_t which = in_.byte();
  for (size_t i = 0; i < std::size(SETTINGS); ++i)
    if (which & (1u << i)) out.env.emplace_back(SETTINGS[i].name, SETTINGS[i].values[in_.below(4)]);
  if (in_.chance(16)) {
    constexpr int32_t TRACES[] = {-1, 1, 5, 50};
    initial_trace_ = TRACES[in_.below(4)];
  }
}

void Generator::plan_program() {
  size_t proc_count = 1 + in_.below(4);
  for (size_t i = 0; i < proc_count; ++i) {
    ProcPlan p{code_.new_label(), 0, 0, 0, static_total_};
    p.param_count = static_cast<int32_t>(in_.below(4));
    if (in_.chance(40)) p.param_count = -1 - static_cast<int32_t>(in_.below(3));
    if (i == 0 && !in_.chance(20)) p.param_count = 1;  // main(args)
    p.dynamic_count = static_cast<int32_t>(in_.below(5));
    p.static_count = static_cast<int32_t>(in_.below(3));
    static_total_ += p.static_count;
    procs_.push_back(p);
  }
  field_count_ = in_.below(5);
  size_t record_count = in_.below(4);
  for (size_t r = 0; r < record_count; ++r) {
    RecordPlan plan{code_.new_label(), {}};
    for (uint32_t f = 0; f < field_count_; ++f)
      if (in_.chance(160)) plan.fields.push_back(f);
    records_.push_back(plan);
  }
  size_t builtin_count = in_.below(12);
  for (size_t i = 0; i < builtin_count; ++i) builtins_.push_back(1 + in_.below(HIGHEST_BUILTIN));
  extra_globals_ = in_.below(4);

  for (const char* text : INTERESTING_TEXTS) {
    std::string_view t(text);
    texts_.emplace_back(static_cast<uint32_t>(t.size()), strings_.add(t, false));
  }
  for (size_t n = in_.below(5); n > 0; --n) {
    std::string s;
    for (size_t len = in_.below(24); len > 0; --len) s += static_cast<char>(in_.byte());
    texts_.emplace_back(static_cast<uint32_t>(s.size()), strings_.add(s, false));
  }
}

void Generator::plan_literals() {
  for (size_t n = 1 + in_.below(4); n > 0; --n) {
    Literal l{code_.new_label(), true, 0.0, {}, 0};
    if (in_.chance(64)) {
      uint64_t bits = static_cast<uint64_t>(in_.word()) | static_cast<uint64_t>(in_.word()) << 32;
      std::memcpy(&l.real, &bits, sizeof bits);
    } else {
      l.real = INTERESTING_REALS[in_.below(std::size(INTERESTING_REALS))];
    }
    literals_.push_back(l);
  }
  for (size_t n = 1 + in_.below(4); n > 0; --n) {
    Literal l{code_.new_label(), false, 0.0, {}, 0};
    switch (in_.below(4)) {
      case 0: break;                                    // empty
      case 1: std::memset(l.bits, 0xFF, sizeof l.bits); break;  // every character
      case 2: l.bits['0' / 8] = 0xFF, l.bits['8' / 8] = 0x03; break;  // the digits
      default:
        for (uint8_t& b : l.bits) b = in_.byte();
    }
    int32_t members = 0;
    for (uint8_t b : l.bits) members += __builtin_popcount(b);
    l.count = hostile_ && in_.chance(24) ? static_cast<int32_t>(in_.word()) : in_.chance(64) ? -1 : members;
    literals_.push_back(l);
  }
}

void Generator::mark_line() {
  put32(data_.line_table, code_.here());
  put16(data_.line_table, line_++);
}

int32_t Generator::integer() {
  if (in_.chance(64)) return static_cast<int32_t>(in_.word());
  return INTERESTING_INTEGERS[in_.below(std::size(INTERESTING_INTEGERS))];
}

void Generator::string_operands() {
  if (hostile_ && in_.chance(12)) {
    code_.word(in_.chance(64) ? in_.word() : in_.below(300));
    code_.word(in_.chance(64) ? in_.word() : in_.below(strings_.size() + 64));
    return;
  }
  auto [len, off] = texts_[in_.below(static_cast<uint32_t>(texts_.size()))];
  code_.word(len);
  code_.word(off);
}

uint32_t Generator::global_index() {
  uint32_t globals = static_cast<uint32_t>(procs_.size() + records_.size() + builtins_.size()) + extra_globals_;
  return hostile_ && in_.chance(8) ? in_.below(globals + 4) : in_.below(globals);
}

uint32_t Generator::keyword_number() {
  if (hostile_) return in_.chance(8) ? in_.word() : in_.below(KEYWORD_LIMIT);
  uint32_t k = 1 + in_.below(KEYWORD_LIMIT - 2);
  for (uint32_t missing : MISSING_KEYWORDS)
    if (k == missing) return k + 1;
  return k;
}

Label Generator::jump_target() {
  if (jump_targets_.empty() || in_.chance(32)) jump_targets_.push_back(code_.new_label());
  return jump_targets_[in_.below(static_cast<uint32_t>(jump_targets_.size()))];
}

void Generator::emit_operands(Operands kind) {
  switch (kind) {
    case Operands::NONE: break;
    case Operands::N: code_.word(in_.chance(128) ? in_.below(8) : static_cast<uint32_t>(integer())); break;
    case Operands::REL:
      if (in_.chance(16))
        code_.word(in_.word());
      else
        code_.rel(jump_target());
      break;
    case Operands::LEN_OFF: string_operands(); break;
    case Operands::ABS: code_.word(in_.word()); break;
    case Operands::LEN_ABS:
      code_.word(in_.below(64));
      code_.word(in_.word());
      break;
  }
}

// Any opcode (mostly real ones) with operands of its kind, or arbitrary.
void Generator::raw_instruction() {
  uint16_t opcode = in_.chance(16) ? in_.half() : static_cast<uint16_t>(1 + in_.below(OPCODE_LIMIT - 1));
  code_.op(opcode);
  const OpcodeInfo* info = opcode_info(opcode);
  emit_operands(info ? info->operands : Operands::NONE);
}

void Generator::leaf() {
  switch (in_.below(13)) {
    case 0:
      code_.op(OP_PUSH_INT);
      code_.word(static_cast<uint32_t>(integer()));
      break;
    case 1:
      code_.op(OP_PUSH_STR);
      string_operands();
      break;
    case 2:
    case 3: {
      // A real or a cset literal, as the opcode asks (or the other kind).
      bool real = in_.below(2) == 0;
      code_.op(real ? OP_PUSH_REAL : OP_PUSH_CSET);
      code_.rel(literals_[in_.below(static_cast<uint32_t>(literals_.size()))].label);
      break;
    }
    case 4:
      if (!hostile_ && proc_->dynamic_count == 0) return code_.op(OP_PUSH_NULL);
      code_.op(OP_LOCAL_VAR);
      code_.word(hostile_ && in_.chance(16) ? in_.below(16) : in_.below(std::max(1, proc_->dynamic_count)));
      break;
    case 5:
      if (!hostile_ && proc_->param_count == 0) return code_.op(OP_PUSH_NULL);
      code_.op(OP_ARG_VAR);
      code_.word(hostile_ && in_.chance(16) ? in_.below(16) : in_.below(std::max(1, std::abs(proc_->param_count))));
      break;
    case 6:
      if (!hostile_ && static_total_ == 0) return code_.op(OP_PUSH_NULL);
      code_.op(OP_STATIC_VAR);
      code_.word(in_.below(static_cast<uint32_t>(static_total_) + (hostile_ ? 2 : 0)));
      break;
    case 7:
      code_.op(OP_GLOBAL_VAR);
      code_.word(global_index());
      break;
    case 8:
      code_.op(OP_KEYWORD);
      code_.word(keyword_number());
      break;
    case 9: code_.op(OP_PUSH_ONE); break;
    case 10: code_.op(OP_PUSH_MINUS_ONE); break;
    default: code_.op(OP_PUSH_NULL); break;
  }
}

// Something assignable: a variable, a keyword variable or an element.
void Generator::variable(int depth) {
  switch (in_.below(6)) {
    case 0:
      code_.op(OP_KEYWORD);
      code_.word(VARIABLE_KEYWORDS[in_.below(std::size(VARIABLE_KEYWORDS))]);
      break;
    case 1:
      if (room(depth)) {
        code_.op(OP_PUSH_NULL);
        expression(depth + 1);
        expression(depth + 1);
        code_.op(OP_SUBSCRIPT);
        break;
      }
      [[fallthrough]];
    default: {
      constexpr uint16_t VARIABLES[] = {OP_LOCAL_VAR, OP_LOCAL_VAR, OP_ARG_VAR, OP_STATIC_VAR, OP_GLOBAL_VAR};
      uint16_t op = VARIABLES[in_.below(std::size(VARIABLES))];
      uint32_t count = op == OP_LOCAL_VAR    ? static_cast<uint32_t>(proc_->dynamic_count)
                       : op == OP_ARG_VAR    ? static_cast<uint32_t>(std::abs(proc_->param_count))
                       : op == OP_STATIC_VAR ? static_cast<uint32_t>(static_total_)
                                             : 1;
      if (!hostile_ && count == 0) op = OP_GLOBAL_VAR;
      code_.op(op);
      if (op == OP_GLOBAL_VAR)
        code_.word(global_index());
      else if (hostile_)
        code_.word(in_.below(count + 2));
      else
        code_.word(in_.below(count));
    }
  }
}

// Pushes exactly one value (when the code it makes succeeds).
void Generator::expression(int depth) {
  if (!room(depth)) return leaf();
  switch (in_.below(20)) {
    case 0:
    case 1:
    case 2:
    case 3: return leaf();
    case 4:
    case 5:
    case 6: {  // any operator: slot 0, its operands, the opcode
      uint16_t op = static_cast<uint16_t>(1 + in_.below(OPERATOR_COUNT));
      code_.op(OP_PUSH_NULL);
      for (int i = 0; i < operator_info(op)->arity; ++i) expression(depth + 1);
      code_.op(op);
      return;
    }
    case 7: {  // an assignment or exchange to a variable
      constexpr uint16_t ASSIGNING[] = {OP_ASSIGN, OP_ASSIGN, OP_REV_ASSIGN, OP_EXCHANGE, OP_REV_EXCHANGE};
      uint16_t op = ASSIGNING[in_.below(std::size(ASSIGNING))];
      code_.op(OP_PUSH_NULL);
      variable(depth + 1);
      if (op == OP_EXCHANGE || op == OP_REV_EXCHANGE)
        variable(depth + 1);
      else
        expression(depth + 1);
      code_.op(op);
      return;
    }
    case 8:
    case 9: {  // a call of a global (procedure, record, built-in) or of any value
      if (in_.chance(200)) {
        code_.op(OP_GLOBAL_VAR);
        code_.word(global_index());
      } else {
        expression(depth + 1);
      }
      uint32_t n = in_.below(5);
      for (uint32_t i = 0; i < n; ++i) expression(depth + 1);
      code_.op(OP_CALL);
      code_.word(n);
      return;
    }
    case 10: {
      uint32_t n = in_.below(4);
      code_.op(OP_PUSH_NULL);
      for (uint32_t i = 0; i < n; ++i) expression(depth + 1);
      code_.op(OP_MAKE_LIST);
      code_.word(n);
      return;
    }
    case 11:
      if (!hostile_ && field_count_ == 0) return leaf();
      code_.op(OP_PUSH_NULL);
      expression(depth + 1);
      code_.op(OP_FIELD_REF);
      code_.word(!hostile_ ? in_.below(field_count_) : in_.chance(16) ? in_.word() : in_.below(field_count_ + 1));
      return;
    case 12: {
      Label body = code_.new_label();
      pending_bodies_.push_back(body);
      code_.op(OP_CREATE);
      code_.rel(body);
      return;
    }
    case 13:
      expression(depth + 1);
      expression(depth + 1);
      code_.op(OP_ACTIVATE);
      return;
    case 14:  // subject ? body
      expression(depth + 1);
      code_.op(OP_SCAN_BEGIN);
      expression(depth + 1);
      code_.op(OP_SCAN_END);
      return;
    case 15:  // body \ limit
      expression(depth + 1);
      code_.op(OP_LIMIT_INIT);
      expression(depth + 1);
      code_.op(OP_LIMIT_SUSPEND);
      return;
    case 16: {  // e1 | e2
      Label second = code_.new_label(), done = code_.new_label();
      code_.op(OP_FRAME);
      code_.rel(second);
      expression(depth + 1);
      code_.op(OP_EXPR_SUSPEND);
      code_.op(OP_JUMP);
      code_.rel(done);
      code_.place(second);
      expression(depth + 1);
      code_.place(done);
      return;
    }
    case 17: {  // a range to drive
      code_.op(OP_PUSH_NULL);
      for (int i = 0; i < 3; ++i) in_.chance(128) ? leaf() : expression(depth + 1);
      code_.op(OP_RANGE);
      return;
    }
    case 18:  // e1 & e2
      expression(depth + 1);
      code_.op(OP_DROP);
      expression(depth + 1);
      return;
    default:
      if (!hostile_) return leaf();
      raw_instruction();
      return;
  }
}

void Generator::statement(int depth) {
  mark_line();
  if (hostile_ && in_.chance(24)) code_.place(jump_target());
  Label end = code_.new_label();
  switch (depth >= 2 ? in_.below(3) : in_.below(12)) {
    case 0:  // a bounded expression
      code_.op(OP_FRAME);
      code_.rel(end);
      expression(0);
      code_.op(OP_UNFRAME);
      break;
    case 1:  // every e
      code_.op(OP_FRAME);
      code_.rel(end);
      expression(0);
      code_.op(OP_FAIL);
      break;
    case 2:
      if (hostile_) {
        raw_instruction();
        break;
      }
      code_.op(OP_FRAME);
      code_.rel(end);
      expression(0);
      code_.op(OP_UNFRAME);
      break;
    case 3:
    case 4: {  // if e then s else s
      Label otherwise = code_.new_label();
      code_.op(OP_FRAME);
      code_.rel(otherwise);
      expression(0);
      code_.op(OP_UNFRAME);
      statement(depth + 1);
      code_.op(OP_JUMP);
      code_.rel(end);
      code_.place(otherwise);
      statement(depth + 1);
      break;
    }
    case 5: {  // while e do s
      Label top = code_.new_label();
      code_.place(top);
      code_.op(OP_FRAME);
      code_.rel(end);
      expression(0);
      code_.op(OP_UNFRAME);
      statement(depth + 1);
      code_.op(OP_JUMP);
      code_.rel(top);
      break;
    }
    case 6:  // suspend e
      code_.op(OP_FRAME);
      code_.rel(end);
      expression(0);
      code_.op(OP_PROC_SUSPEND);
      code_.op(OP_FAIL);
      break;
    case 7: {  // return e (or fail)
      Label failed = code_.new_label();
      code_.op(OP_FRAME);
      code_.rel(failed);
      expression(0);
      code_.op(OP_PROC_RETURN);
      code_.place(failed);
      code_.op(OP_PROC_FAIL);
      break;
    }
    case 8:  // once: the guarded statement runs the first time only
      code_.op(OP_ONCE);
      code_.rel(end);
      statement(depth + 1);
      break;
    default:  // x := e, and the like
      code_.op(OP_FRAME);
      code_.rel(end);
      code_.op(OP_PUSH_NULL);
      variable(0);
      expression(0);
      code_.op(OP_ASSIGN);
      code_.op(OP_UNFRAME);
      break;
  }
  code_.place(end);
}

// The body of a co-expression: results of an expression, then failure for
// every later activation.
void Generator::coexpr_body(Label body) {
  code_.place(body);
  mark_line();
  Label exhausted = code_.new_label();
  code_.op(OP_FRAME);
  code_.rel(exhausted);
  expression(1);
  code_.op(OP_CO_RESULT);
  code_.op(OP_FAIL);
  code_.place(exhausted);
  code_.op(OP_CO_FAIL);
  code_.op(OP_JUMP);
  code_.rel(exhausted);
}

void Generator::emit_name(std::string_view name) {
  code_.word(static_cast<uint32_t>(name.size()));
  code_.word(strings_.add(name, true));
}

void Generator::emit_block_header(uint32_t size, uint32_t entry, int32_t params, int32_t dynamics, int32_t statics,
                                  int32_t first_static, std::string_view name) {
  code_.word(TC_PROC);
  code_.word(size);
  code_.word(entry);
  code_.word(static_cast<uint32_t>(params));
  code_.word(static_cast<uint32_t>(dynamics));
  code_.word(static_cast<uint32_t>(statics));
  code_.word(static_cast<uint32_t>(first_static));
  emit_name(name);
}

void Generator::emit_procedure(size_t index) {
  ProcPlan& p = procs_[index];
  proc_ = &p;
  jump_targets_.clear();
  code_.align4();
  code_.place(p.block);
  p.offset = code_.here();
  const int32_t names = std::abs(p.param_count) + p.dynamic_count + p.static_count;
  const uint32_t size = PROC_BLOCK_HEADER + 8 * static_cast<uint32_t>(names);
  const std::string name = index == 0 ? "main" : "p" + std::to_string(index);
  emit_block_header(size, p.offset + size, p.param_count, p.dynamic_count, p.static_count, p.first_static, name);
  for (int32_t i = 0; i < names; ++i) emit_name("v" + std::to_string(i));

  for (size_t n = 1 + in_.below(12); n > 0 && code_.here() < CODE_LIMIT; --n) statement(0);
  mark_line();
  if (in_.below(4) == 0) code_.op(OP_PUSH_NULL), code_.op(OP_PROC_RETURN);  // return
  code_.op(OP_PROC_FAIL);
  while (!pending_bodies_.empty()) {
    Label body = pending_bodies_.back();
    pending_bodies_.pop_back();
    coexpr_body(body);
  }
  for (Label l : jump_targets_)
    if (!code_.placed(l)) code_.place(l);
  code_.op(OP_PROC_FAIL);
}

void Generator::emit_records() {
  for (size_t r = 0; r < records_.size(); ++r) {
    RecordPlan& plan = records_[r];
    code_.align4();
    code_.place(plan.block);
    plan.offset = code_.here();
    const uint32_t fields = static_cast<uint32_t>(plan.fields.size());
    emit_block_header(PROC_BLOCK_HEADER + 8 * fields, 0, static_cast<int32_t>(fields), -2,
                      static_cast<int32_t>(r + 1), 0, "r" + std::to_string(r));
    for (uint32_t f : plan.fields) emit_name("f" + std::to_string(f));
  }
}

void Generator::emit_literals() {
  for (const Literal& l : literals_) {
    code_.align4();
    code_.place(l.label);
    if (l.is_real) {
      code_.word(TC_REAL);
      uint64_t bits;
      std::memcpy(&bits, &l.real, sizeof bits);
      code_.word(static_cast<uint32_t>(bits));
      code_.word(static_cast<uint32_t>(bits >> 32));
    } else {
      code_.word(TC_CSET);
      code_.word(static_cast<uint32_t>(l.count));
      code_.bytes().insert(code_.bytes().end(), l.bits, l.bits + sizeof l.bits);
    }
  }
}

void Generator::emit_data() {
  put32(data_.records, static_cast<uint32_t>(records_.size()));
  for (uint32_t f = 0; f < field_count_; ++f) {
    for (const RecordPlan& r : records_) {
      int32_t index = -1;
      for (size_t i = 0; i < r.fields.size(); ++i)
        if (r.fields[i] == f) index = static_cast<int32_t>(i);
      put32(data_.field_table, static_cast<uint32_t>(index));
    }
    put_name(data_.field_names, "f" + std::to_string(f));
  }

  for (size_t i = 0; i < procs_.size(); ++i) {
    put_desc(data_.globals, TAG_PROC, procs_[i].offset);
    put_name(data_.global_names, i == 0 ? "main" : "p" + std::to_string(i));
  }
  for (size_t r = 0; r < records_.size(); ++r) {
    put_desc(data_.globals, TAG_PROC, records_[r].offset);
    put_name(data_.global_names, "r" + std::to_string(r));
  }
  for (uint32_t k : builtins_) {
    put_desc(data_.globals, TAG_PROC, 0u - k);
    put_name(data_.global_names, "b" + std::to_string(k));
  }
  for (uint32_t i = 0; i < extra_globals_; ++i) {
    switch (in_.below(3)) {
      case 0: put_desc(data_.globals, TAG_INTEGER, static_cast<uint32_t>(integer())); break;
      case 1: {
        if (!hostile_) {
          put_desc(data_.globals, TAG_INTEGER, static_cast<uint32_t>(integer()));
          break;
        }
        auto [len, off] = texts_[in_.below(static_cast<uint32_t>(texts_.size()))];
        // Strings in globals are used as written: the address is absolute,
        // so this one lies wherever that number falls.
        put_desc(data_.globals, len, off);
        break;
      }
      default: put_desc(data_.globals, TAG_NULL, 0);
    }
    put_name(data_.global_names, "g" + std::to_string(i));
  }
  for (int32_t s = 0; s < static_total_; ++s)
    in_.chance(64) ? put_desc(data_.statics, TAG_INTEGER, static_cast<uint32_t>(integer()))
                   : put_desc(data_.statics, TAG_NULL, 0);
  put32(data_.file_table, 0);
  put32(data_.file_table, strings_.add("fuzz.nlt", true));
}

GeneratedProgram Generator::run() {
  GeneratedProgram out;
  hostile_ = in_.byte() & 1;
  out.hostile = hostile_;
  choose_settings(out);
  plan_program();
  plan_literals();
  for (size_t i = 0; i < procs_.size(); ++i) emit_procedure(i);
  emit_records();
  emit_literals();
  code_.finish();
  emit_data();
  out.icode = icode_file(code_, data_, strings_, initial_trace_);
  return out;
}
}  // namespace

GeneratedProgram generate_program(const uint8_t* data, size_t size) { return Generator(data, size).run(); }
