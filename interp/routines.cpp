/*
 * Maps routine indexes to host functions and checks an index before it is called. init_routines
 * fills routine_table first and then derives operator_table from it, so that an operator can be
 * dispatched by opcode without a shape test. The inline calls in the header test the shape
 * themselves and come to routine_checked only when that fails; it then ends the program with a
 * message that tells the cases apart.
 */
#include "interp/routines.h"

#include <cstdio>

#include "functions/builtin_table.h"
#include "interp/errors.h"
#include "interp/opcodes.h"
#include "operators/operators.h"
#include "runtime/machine_state.h"

Routine routine_table[ROUTINE_COUNT];
PlainRoutine operator_table[OPERATOR_TABLE_SIZE];

namespace {
// Operator-table entries that hold no operator.
int no_operator(Addr) { system_error("call to 'err'\n"); }

// Stands in for an operator whose routine is not built; the loop has set
// last_opcode to the operator's opcode.
int missing_operator(Addr args) {
  // An opcode of 60 or more is replaced by 0, whose slot holds no_operator; unreplaced, opcode 100
  // would give index 200, the record constructor's.
  uint32_t op = vm.last_opcode;
  return routine_checked(ROUTINE_OPERATOR_BASE + (op < OPERATOR_TABLE_SIZE ? op : 0), RoutineShape::PLAIN)
      .plain(args);
}

// A null routine keeps its name but gets shape NONE, by which routine_checked tells a routine not
// built from an index never filled.
void set_plain(uint32_t index, const char* name, PlainRoutine r) {
  routine_table[index] = {name, r ? RoutineShape::PLAIN : RoutineShape::NONE, r, nullptr, nullptr};
}
void set_counted(uint32_t index, const char* name, CountedRoutine r) {
  routine_table[index] = {name, r ? RoutineShape::COUNTED : RoutineShape::NONE, nullptr, r, nullptr};
}
void set_check(uint32_t index, const char* name, AssignCheckRoutine r) {
  routine_table[index] = {name, r ? RoutineShape::ASSIGN_CHECK : RoutineShape::NONE, nullptr, nullptr, r};
}
}  // namespace

void init_routines() {
  for (Routine& r : routine_table) r = {nullptr, RoutineShape::NONE, nullptr, nullptr, nullptr};
  for (int k = 1; k <= builtin_count; ++k) {
    const BuiltinInfo& b = builtin_infos[k];
    // A negative param_count selects the shape that receives the argument count.
    if (b.param_count < 0)
      set_counted(k, b.name, b.counted);
    else
      set_plain(k, b.name, b.plain);
  }
  // This fill must come before the expansion below, which overwrites the slots of real operators
  // and leaves the rest on no_operator.
  for (int op = 0; op < OPERATOR_TABLE_SIZE; ++op) set_plain(ROUTINE_OPERATOR_BASE + op, "err", no_operator);
#define OPERATOR(code, name, symbol, arity, deref, generator, workspace, routine) \
  set_plain(ROUTINE_OPERATOR_BASE + code, "operator " symbol, routine);
#include "interp/opcodes.def"
  for (int op = 0; op < OPERATOR_TABLE_SIZE; ++op) {
    const Routine& r = routine_table[ROUTINE_OPERATOR_BASE + op];
    operator_table[op] = r.shape == RoutineShape::PLAIN ? r.plain : missing_operator;
  }
  set_counted(ROUTINE_MAKE_RECORD, "record construction", make_record);
  set_check(ROUTINE_ASSIGN_POS, "assignment to &pos", assign_pos);
  set_check(ROUTINE_ASSIGN_RANDOM, "assignment to &random", assign_random);
  set_check(ROUTINE_ASSIGN_SUBJECT, "assignment to &subject", assign_subject);
  set_check(ROUTINE_ASSIGN_TRACE, "assignment to &trace", assign_trace);
  set_check(ROUTINE_ASSIGN_ERROR, "assignment to &error", assign_error);
}

const Routine& routine_checked(uint32_t index, RoutineShape expected) {
  if (index >= ROUTINE_COUNT || routine_table[index].name == nullptr) system_error("invalid routine handle");
  const Routine& r = routine_table[index];
  if (r.shape == RoutineShape::NONE) {
    static char message[120];
    std::snprintf(message, sizeof message, "%s is not implemented", r.name);
    system_error(message);
  }
  if (r.shape != expected) system_error("routine called in the wrong shape");
  return r;
}
