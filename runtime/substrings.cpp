/*
 * Makes substrings without copying characters, unwrapping one level of substring variable.
 */
#include "runtime/substrings.h"

#include "runtime/blocks.h"
#include "runtime/regions.h"

Descriptor make_substring(Descriptor operand, Descriptor value, uint32_t i, uint32_t n) {
  if (!is_variable(operand)) return str_desc(n, value.val + i - 1);
  Descriptor base = operand;
  if (operand.tag == TAG_SUBSTR_VAR) {
    const auto* outer = arena_at<SubstrVarBlock>(operand.val);
    // Position 2 in a substring starting at 4 becomes 5.
    i += outer->position - 1;
    base = outer->base;
  }
  return block_desc(TAG_SUBSTR_VAR, new_substr_var(n, i, base));
}
