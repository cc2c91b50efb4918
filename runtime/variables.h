// Dereferencing and assignment through plain and trapped variables.
#pragma once

#include <cstdint>

#include "runtime/arena.h"
#include "runtime/blocks.h"
#include "runtime/descriptor.h"
#include "runtime/status.h"

// Replaces the variable *d by the value it designates: RC_OK, or RC_ERROR
// with the error recorded. *d must be a variable.
int deref(Descriptor* d);

// Does the substring of `length` characters from `position` (counted from 1)
// fit in a string of `available` characters?
inline bool substring_fits(uint32_t position, uint32_t length, uint32_t available) {
  return position >= 1 && uint64_t{position} - 1 + length <= available;
}

// The common trapped variable, inline: a substring trapped variable on a
// plain variable holding a string that the substring fits in. Replaces *d by
// the substring and returns true; false (with *d as it was) for anything
// else, which deref handles.
inline bool deref_simple_substring(Descriptor* d) {
  if (!is_trapped(*d) || type_code(*d) != TC_SUBSTR_VAR) return false;
  const auto* b = arena_at<SubstrVarBlock>(d->val);
  const Descriptor base = b->base;
  if (!is_plain_variable(base)) return false;
  const Descriptor s = load_desc(base.val);
  const uint32_t position = b->position, length = b->length;
  if (!is_string(s) || !substring_fits(position, length, str_len(s))) return false;
  *d = str_desc(length, s.val + position - 1);
  return true;
}

// Stores `value` through the variable `var`: RC_OK, RC_FAIL (a keyword
// rejected the value) or RC_ERROR (error recorded).
int doasgn(Descriptor var, Descriptor value);
