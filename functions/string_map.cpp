// map(s1, s2, s3): s1 with every character that occurs in s2 replaced by the
// character at the same position of s3.
//
// The translation table is cached: vm.map_from_cache and vm.map_to_cache
// hold the raw second and third arguments it was last built from (collector
// roots, so their strings stay put relative to the arguments), and a call
// whose arguments are the very same descriptors reuses the table.
#include <cstdint>

#include "functions/builtins.h"
#include "functions/function_support.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/static_data.h"

namespace {
uint8_t map_table[256];

void build_map_table(Descriptor from, Descriptor to) {
  for (int k = 0; k < 256; ++k) map_table[k] = static_cast<uint8_t>(k);
  const uint32_t n = str_len(from);
  for (uint32_t p = 0; p < n; ++p) map_table[load8(from.val + p)] = load8(to.val + p);
}

// Makes map_table translate from s2 to s3 (slots 2 and 3, nulls already
// replaced by their defaults). False after a raised error, with the table
// and the cache left as they were.
bool prepare_map_table(Addr args) {
  const Descriptor raw_from = slot(args, 2), raw_to = slot(args, 3);
  if (raw_from == vm.map_from_cache && raw_to == vm.map_to_cache) return true;
  ConvBuffer from_buffer, to_buffer;
  Descriptor from = raw_from, to = raw_to;
  if (to_string(&from, from_buffer.addr()) == CV_FAILED) {
    raise_on_slot(103, args, 2);
    return false;
  }
  if (to_string(&to, to_buffer.addr()) == CV_FAILED) {
    raise_on_slot(103, args, 3);
    return false;
  }
  if (str_len(from) != str_len(to)) {
    raise_plain(208);
    return false;
  }
  build_map_table(from, to);
  vm.map_from_cache = raw_from;
  vm.map_to_cache = raw_to;
  return true;
}
}  // namespace

int fn_map(Addr args) {
  ConvBuffer buffer;
  if (!string_slot(args, 1, buffer.addr())) return SIG_FAIL;
  if (is_null(slot(args, 2))) set_slot(args, 2, sdata.ucase_string);
  if (is_null(slot(args, 3))) set_slot(args, 3, sdata.lcase_string);
  if (!prepare_map_table(args)) return SIG_FAIL;

  const uint32_t n = str_len(slot(args, 1));
  if (n == 0) return result(args, sdata.empty_string);
  if (reserve_string_space(n) == RC_ERROR) return raise_recorded();
  const Descriptor s = slot(args, 1);
  const Addr out = new_string_space(n);
  const uint8_t* in = arena_range(s.val, n);
  uint8_t* to = arena_range(out, n);
  for (uint32_t k = 0; k < n; ++k) to[k] = map_table[in[k]];
  return result(args, str_desc(n, out));
}
