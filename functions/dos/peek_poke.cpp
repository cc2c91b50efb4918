// Peek(A, n) and Poke(A, s): reading and writing the emulated real-mode
// memory. Peek's string is the memory itself, not a copy. Both reach only the
// megabyte: a range running past its end is error 205 naming the address.
#include <cstdint>

#include "functions/builtins.h"
#include "functions/dos/dos_arguments.h"
#include "functions/dos/real_memory.h"
#include "functions/function_support.h"
#include "runtime/defaults.h"

int fn_Peek(Addr args) {
  Descriptor n = slot(args, 2);
  if (default_integer(&n, 1) == RC_ERROR) return raise_recorded();
  const int32_t length = int_val(n);
  if (length < 0) return raise_on_slot(205, args, 2);
  Addr a = 0;
  if (!address_argument(args, 1, &a)) return SIG_FAIL;
  if (!inside_real_memory(a, static_cast<uint32_t>(length))) return raise_on_slot(205, args, 1);
  return result(args, str_desc(static_cast<uint32_t>(length), a));
}

int fn_Poke(Addr args) {
  Addr a = 0;
  if (!address_argument(args, 1, &a)) return SIG_FAIL;
  const Descriptor s = slot(args, 2);
  if (!is_string(s)) return raise_on_slot(103, args, 2);
  if (!inside_real_memory(a, str_len(s))) return raise_on_slot(205, args, 1);
  arena_move(a, s.val, str_len(s));
  return SIG_RESULT;
}
