// Small services shared by the operator and built-in routines that work on
// strings and structures: reading and writing argument slots, dereferencing
// a slot in place, and reserving space with the error raised on failure.
//
// Each helper that can raise an error returns false when it did and &error
// converted it into failure: the routine must then fail at once.
#pragma once

#include <cstdint>

#include "interp/calling.h"
#include "runtime/descriptor.h"
#include "runtime/regions.h"

namespace ops {

inline Descriptor slot(Addr args, int i) { return load_desc(arg_slot(args, i)); }
inline void set_slot(Addr args, int i, Descriptor d) { store_desc(arg_slot(args, i), d); }
inline Descriptor* slot_cell(Addr args, int i) { return arena_at<Descriptor>(arg_slot(args, i)); }

// Replaces a variable in slot i by its value.
bool deref_slot(Addr args, int i);

// Copies the operand as passed (slot 1) into the workspace slot `workspace`
// and dereferences slot 1 in place; a plain variable inline.
inline bool keep_operand(Addr args, int workspace) {
  const Descriptor d = slot(args, 1);
  set_slot(args, workspace, d);
  if (!is_variable(d)) return true;
  if (!is_plain_variable(d)) return deref_slot(args, 1);
  set_slot(args, 1, load_desc(d.val));
  return true;
}

// Reservations of block or string space; requests beyond 32 bits cannot be
// met either. Inline while the space is free; a refusal raises its error.
bool reservation_refused();

inline uint32_t clamp32(uint64_t bytes) { return bytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bytes); }

inline bool reserve_blocks(uint64_t bytes) {
  return reserve_block_space(clamp32(bytes)) == RC_OK || reservation_refused();
}

inline bool reserve_strings(uint64_t bytes) {
  return reserve_string_space(clamp32(bytes)) == RC_OK || reservation_refused();
}

// Raises error `number` with slot i as offending value; returns SIG_FAIL
// for the routine to return when &error converted the error.
int error_with_slot(int number, Addr args, int i);

// The number of fields of the record at `record`: its constructor's
// parameter count, never more than the block holds.
uint32_t record_field_count(Addr record);
// A variable designating field index (from 0) of the record at `record`.
Descriptor record_field_var(Addr record, uint32_t index);

}  // namespace ops
