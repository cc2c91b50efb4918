// The table of routines. A built-in's, operator's or record constructor's
// ProcBlock `entry` and a keyword block's `assign_check` hold an index into
// this table, never a host address. Icode can forge blocks, so an index is
// checked (in range, present, the expected shape) before every call.
#pragma once

#include <cstdint>

#include "interp/calling.h"
#include "interp/opcodes.h"
#include "runtime/descriptor.h"

// Stores a value assigned to a keyword after validating and converting it:
// RC_OK, RC_FAIL (nothing stored) or RC_ERROR (error recorded).
using AssignCheckRoutine = int (*)(Addr keyword_block, Descriptor value);

enum class RoutineShape : uint8_t { NONE, PLAIN, COUNTED, ASSIGN_CHECK };

struct Routine {
  const char* name;  // for messages about routines that are missing
  RoutineShape shape;
  PlainRoutine plain;
  CountedRoutine counted;
  AssignCheckRoutine assign_check;
};

// Index layout: built-in function k is k (1..76); operator opcode op is
// ROUTINE_OPERATOR_BASE + op; then the routines below.
inline constexpr uint32_t ROUTINE_OPERATOR_BASE = 100;
inline constexpr uint32_t ROUTINE_MAKE_RECORD = 200;
inline constexpr uint32_t ROUTINE_ASSIGN_POS = 201;
inline constexpr uint32_t ROUTINE_ASSIGN_RANDOM = 202;
inline constexpr uint32_t ROUTINE_ASSIGN_SUBJECT = 203;
inline constexpr uint32_t ROUTINE_ASSIGN_TRACE = 204;
inline constexpr uint32_t ROUTINE_ASSIGN_ERROR = 205;
inline constexpr uint32_t ROUTINE_COUNT = 206;

extern Routine routine_table[ROUTINE_COUNT];

// The operator routines by opcode, for the loop's operator dispatch. Entries
// without an operator, and operators not built yet, hold routines that end
// the program with an internal error.
extern PlainRoutine operator_table[OPERATOR_TABLE_SIZE];

// Fills the table. A routine that this build declares but does not define
// yet gets shape NONE, so that calling it ends with a message naming it.
void init_routines();

// The routine at `index` with the expected shape; anything else (a forged
// index, a routine not built) ends the program as an internal error.
const Routine& routine_checked(uint32_t index, RoutineShape expected);

inline int call_plain(uint32_t index, Addr args) {
  if (index < ROUTINE_COUNT && routine_table[index].shape == RoutineShape::PLAIN)
    return routine_table[index].plain(args);
  return routine_checked(index, RoutineShape::PLAIN).plain(args);
}
inline int call_counted(uint32_t index, int count, Addr args) {
  if (index < ROUTINE_COUNT && routine_table[index].shape == RoutineShape::COUNTED)
    return routine_table[index].counted(count, args);
  return routine_checked(index, RoutineShape::COUNTED).counted(count, args);
}
