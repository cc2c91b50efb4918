#include "runtime/variables.h"

#include "interp/errors.h"
#include "interp/routines.h"
#include "runtime/blocks.h"
#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"

namespace {
// No chain of substring trapped variables can be longer than the number of
// such blocks the block region and an icode image could hold together; a
// longer one is a cycle through forged blocks.
constexpr uint32_t SUBSTRING_CHAIN_LIMIT = 1u << 16;

bool is_substring_var(Descriptor d) { return is_trapped(d) && type_code(d) == TC_SUBSTR_VAR; }

SubstrVarBlock* substring_block(Descriptor d) { return arena_at<SubstrVarBlock>(d.val); }

int record_out_of_range() {
  record_error(-205, nullptr);
  return RC_ERROR;
}

// A substring trapped variable, possibly the outermost of a chain whose bases
// are substring trapped variables themselves: find the string at the bottom
// of the chain, then check every level against the one below it and add up
// the offsets. Iterative, so that a deep chain costs no machine stack.
int deref_substring(Descriptor* d) {
  Descriptor bottom = *d;
  uint32_t depth = 0;
  while (is_substring_var(bottom)) {
    if (++depth > SUBSTRING_CHAIN_LIMIT) system_error("deref: illegal trapped variable");
    bottom = substring_block(bottom)->base;
  }
  if (is_variable(bottom) && deref(&bottom) == RC_ERROR) return RC_ERROR;
  if (!is_string(bottom)) {
    record_error(103, &bottom);
    return RC_ERROR;
  }
  uint64_t offset = 0;
  for (Descriptor level = *d; is_substring_var(level);) {
    const SubstrVarBlock* b = substring_block(level);
    const Descriptor below = b->base;
    const uint32_t available = is_substring_var(below) ? substring_block(below)->length : str_len(bottom);
    if (!substring_fits(b->position, b->length, available)) return record_out_of_range();
    offset += b->position - 1;
    level = below;
  }
  *d = str_desc(substring_block(*d)->length, bottom.val + static_cast<uint32_t>(offset));
  return RC_OK;
}

// The value of a table element trapped variable: its own value once an
// assignment has made it an element, else the element with its key, else the
// table's default.
Descriptor table_elem_value(Addr var_block) {
  auto* v = arena_at<TableElemVarBlock>(var_block);
  if (v->kind == TC_TABLE_ELEM) return v->value;
  int found = 0;
  Addr link = locate_table_key(v->table, v->key, v->hash, &found);
  if (found) return arena_at<TableElemBlock>(load_desc(link).val)->value;
  return arena_at<TableBlock>(v->table.val)->default_value;
}

// Stores through a table element trapped variable. An absent key is inserted
// by turning the trapped-variable block itself into the new element.
void assign_table_elem(Addr var_block, Descriptor value) {
  auto* v = arena_at<TableElemVarBlock>(var_block);
  if (v->kind != TC_TABLE_ELEM) {
    const Descriptor table = v->table;
    int found = 0;
    Addr link = locate_table_key(table, v->key, v->hash, &found);
    if (found) {
      arena_at<TableElemBlock>(load_desc(link).val)->value = value;
      return;
    }
    auto* e = arena_at<TableElemBlock>(var_block);
    e->next = load_desc(link);
    store_desc(link, block_desc(TAG_TABLE_ELEM, var_block));
    ++arena_at<TableBlock>(table.val)->size;
    e->kind = TC_TABLE_ELEM;
  }
  v->value = value;
}

// One step of assignment through a substring trapped variable (gc_temps[0]):
// builds the base string with the substring replaced by the value
// (gc_temps[1]) and leaves the base variable and the new string in
// gc_temps[0] and [1], for the caller to assign in turn.
int replace_substring() {
  Descriptor* temps = vm.gc_temps;
  if (is_variable(temps[1]) && deref(&temps[1]) == RC_ERROR) return RC_ERROR;
  ConvBuffer buffer;
  if (to_string(&temps[1], buffer.addr()) == CV_FAILED) {
    record_error(103, &temps[1]);
    return RC_ERROR;
  }
  temps[2] = substring_block(temps[0])->base;
  if (is_variable(temps[2]) && deref(&temps[2]) == RC_ERROR) return RC_ERROR;
  if (!is_string(temps[2])) {
    record_error(103, &temps[2]);
    return RC_ERROR;
  }
  if (reserve_string_space(str_len(temps[1]) + str_len(temps[2])) == RC_ERROR) return RC_ERROR;

  // The reservation may have moved strings: from here on use the temps only.
  SubstrVarBlock* b = substring_block(temps[0]);
  const Descriptor old = temps[2];
  if (!substring_fits(b->position, b->length, str_len(old))) return record_out_of_range();
  const uint32_t head = b->position - 1;
  const uint32_t tail_start = head + b->length;
  temps[3] = str_desc(str_len(old) - tail_start, old.val + tail_start);
  const Addr replaced = new_string(old.val, head);
  new_string(temps[1].val, str_len(temps[1]));
  new_string(temps[3].val, str_len(temps[3]));
  temps[4] = str_desc(head + str_len(temps[1]) + str_len(temps[3]), replaced);
  b->length = str_len(temps[1]);
  temps[0] = b->base;
  temps[1] = temps[4];
  return RC_OK;
}

int assign_keyword(Addr keyword_block, Descriptor value) {
  const uint32_t check = arena_at<KeywordVarBlock>(keyword_block)->assign_check;
  return routine_checked(check, RoutineShape::ASSIGN_CHECK).assign_check(keyword_block, value);
}

// Assigns gc_temps[1] through gc_temps[0]; a substring assignment goes on
// with the base variable and the rebuilt string.
int assign_through_temps() {
  Descriptor* temps = vm.gc_temps;
  for (;;) {
    const Descriptor var = temps[0];
    if (is_plain_variable(var)) {
      store_desc(var.val, temps[1]);
      return RC_OK;
    }
    if (!is_trapped(var)) system_error("doasgn: illegal trapped variable");
    switch (type_code(var)) {
      case TC_KEYWORD_VAR:
        return assign_keyword(var.val, temps[1]);
      case TC_TABLE_ELEM_VAR:
        temps[2] = arena_at<TableElemVarBlock>(var.val)->key;
        vm.gc_temp_count = 3;
        assign_table_elem(var.val, temps[1]);
        return RC_OK;
      case TC_SUBSTR_VAR: {
        // The entries become roots now: clear what an earlier assignment
        // left in them, which may no longer designate anything in use.
        temps[2] = temps[3] = temps[4] = null_desc();
        vm.gc_temp_count = 5;
        const int rc = replace_substring();
        if (rc != RC_OK) return rc;
        break;
      }
      default:
        system_error("doasgn: illegal trapped variable");
    }
  }
}
}  // namespace

int deref(Descriptor* d) {
  if (!is_variable(*d)) return RC_OK;
  if (is_plain_variable(*d)) {
    *d = load_desc(d->val);
    return RC_OK;
  }
  switch (type_code(*d)) {
    case TC_KEYWORD_VAR:
      *d = arena_at<KeywordVarBlock>(d->val)->value;
      return RC_OK;
    case TC_SUBSTR_VAR:
      // Chains and errors go the long way.
      if (deref_simple_substring(d)) return RC_OK;
      return deref_substring(d);
    case TC_TABLE_ELEM_VAR:
      *d = table_elem_value(d->val);
      return RC_OK;
    default:
      system_error("deref: illegal trapped variable");
  }
}

int doasgn(Descriptor var, Descriptor value) {
  vm.gc_temps[0] = var;
  vm.gc_temps[1] = value;
  vm.gc_temp_count = 2;
  const int rc = assign_through_temps();
  vm.gc_temp_count = 0;
  return rc;
}
