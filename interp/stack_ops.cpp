/*
 * Replaces a variable in place with its value when what it refers to lies in the current
 * co-expression's block, judging a substring variable by its base.
 */
#include "interp/stack_ops.h"

#include "runtime/regions.h"
#include "runtime/variables.h"

int dereference_if_local(Addr slot) {
  Descriptor v = load_desc(slot);
  if (!is_variable(v)) return RC_OK;
  Addr target;
  if (is_plain_variable(v))
    target = v.val;
  else if (type_code(v) == TC_SUBSTR_VAR)
    target = arena_at<SubstrVarBlock>(v.val)->base.val;
  else
    return RC_OK;
  if (target < vm.current_coexpr.val || target > vm.stack_top) return RC_OK;
  if (deref(&v) == RC_ERROR) return RC_ERROR;
  store_desc(slot, v);
  return RC_OK;
}
