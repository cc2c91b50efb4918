// Construction routines that the instruction loop and start-up call directly
// (counted shape: count = slots after slot 0).
#pragma once

#include <cstdint>

#include "interp/calling.h"
#include "runtime/blocks.h"
#include "runtime/machine_state.h"

// The fewest slots a new list element block gets.
inline constexpr uint32_t LIST_MIN_SLOTS = 8;

// [x1, ..., xn]: slots 1..count are the elements (possibly variables).
int make_list(int count, Addr args);
// x.f: slot 1 the record (possibly a variable), slot 2 the field number.
int field_ref(int count, Addr args);
// The limit of e \ n: slot 0 the limit value (possibly a variable); on
// success slot 0 holds the positive integer limit.
int limit_routine(int count, Addr args);

// Fields of records whose constructor is at `constructor`.
inline uint32_t field_count(Addr constructor) {
  const int16_t m = static_cast<int16_t>(arena_at<ProcBlock>(constructor)->param_count & 0xFFFF);
  return m > 0 ? static_cast<uint32_t>(m) : 0;
}

// The index within records of type `record_number` of field number `field`,
// from the icode's field table; -1 when that record type has no such field
// (or the numbers lie outside the table). Inline, for the loop's own field
// references.
inline int32_t field_index(int32_t field, int32_t record_number, uint32_t fields) {
  const uint32_t record_types = load32(vm.icode.records) & 0xFFFF;
  if (field < 0 || record_number < 1 || static_cast<uint32_t>(record_number) > record_types) return -1;
  const uint64_t entry = uint64_t{static_cast<uint32_t>(field)} * record_types + (record_number - 1);
  const uint64_t entries = (vm.icode.field_names - vm.icode.field_table) / 4;
  if (vm.icode.field_names < vm.icode.field_table || entry >= entries) return -1;
  const int32_t k = load_int(vm.icode.field_table + static_cast<uint32_t>(4 * entry));
  return k >= 0 && static_cast<uint32_t>(k) < fields ? k : -1;
}
