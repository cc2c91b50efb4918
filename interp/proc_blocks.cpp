/*
 * Gives each built-in function and operator a procedure block in static data and finds these
 * blocks by name for string invocation. A block's entry is an index into the routine table: k for
 * function k, ROUTINE_OPERATOR_BASE plus the opcode for an operator. init_proc_blocks must run
 * before find_builtin_procedure, since the search compares against the names stored in the blocks.
 */
#include "interp/proc_blocks.h"

#include <cstdlib>
#include <cstring>

#include "functions/builtin_table.h"
#include "interp/routines.h"
#include "runtime/blocks.h"
#include "runtime/static_data.h"

Addr operator_blocks[OPERATOR_TABLE_SIZE];

namespace {
Addr make_block(const char* name, uint32_t entry, int32_t param_count, int32_t static_count) {
  Addr b = static_alloc(sizeof(ProcBlock));
  auto* p = arena_at<ProcBlock>(b);
  p->kind = TC_PROC;
  p->size = sizeof(ProcBlock);
  p->entry = entry;
  p->param_count = param_count;
  p->dynamic_count = DYNAMIC_BUILTIN;
  p->static_count = static_count;
  p->first_static = 0;
  p->name = static_string(name);
  return b;
}

// The number of operands string invocation asks of an operator: minus
// static_count for the operators with a workspace slot, else |param_count|.
int operator_arity(Addr block) {
  // Only the low 16 bits of param_count are used, read as signed. OP_SECTION, with three operands
  // and a workspace slot, has param_count 4 and static_count -3, so the answer is 3.
  auto* p = arena_at<ProcBlock>(block);
  if (p->static_count < 0) return -p->static_count;
  return std::abs(static_cast<int16_t>(p->param_count & 0xFFFF));
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The tag of a name descriptor is its length; testing it first keeps memcmp within both strings.
bool names_equal(Addr block, std::string_view name) {
  Descriptor n = arena_at<ProcBlock>(block)->name;
  return n.tag == name.size() && std::memcmp(arena_range(n.val, n.tag), name.data(), name.size()) == 0;
}
}  // namespace

void init_proc_blocks() {
  builtin_table[0] = 0;
  for (int k = 1; k <= builtin_count; ++k)
    builtin_table[k] = make_block(builtin_infos[k].name, k, builtin_infos[k].param_count, 0);
  builtin_table[builtin_count + 1] = 0;
  // Cleared first, because the expansion below fills only the opcodes that are operators.
  for (Addr& b : operator_blocks) b = 0;
  // Operators with a workspace slot count it among their parameters and keep
  // minus the number of real operands in static_count.
#define OPERATOR(code, name, symbol, arity, deref, generator, workspace, routine)                       \
  operator_blocks[code] = make_block(symbol, ROUTINE_OPERATOR_BASE + code, (arity) + (workspace ? 1 : 0), \
                                     workspace ? -(arity) : 0);
#include "interp/opcodes.def"
}

Addr find_builtin_procedure(std::string_view name, int arity) {
  if (!name.empty() && is_letter(name[0])) {
    for (int k = 1; k <= builtin_count; ++k)
      if (names_equal(builtin_table[k], name)) return builtin_table[k];
    return 0;
  }
  for (int op = 1; op <= OPERATOR_COUNT; ++op)
    if (names_equal(operator_blocks[op], name) && operator_arity(operator_blocks[op]) == arity)
      return operator_blocks[op];
  return 0;
}
