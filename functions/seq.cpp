// seq(i, j): generates i, i + j, i + 2j, ... (both default to 1). The
// sequence ends where the next value would leave the 32-bit integers.
#include <cstdint>

#include "functions/builtins.h"
#include "functions/function_support.h"
#include "interp/interp.h"
#include "runtime/defaults.h"

int fn_seq(Addr args) {
  int32_t from = 1, by = 1;
  const Descriptor from_arg = slot(args, 1), by_arg = slot(args, 2);
  if (default_long(&from_arg, &from, 1) == RC_ERROR || default_long(&by_arg, &by, 1) == RC_ERROR)
    return raise_recorded();
  if (by == 0) return raise_on_slot(211, args, 2);
  for (int64_t value = from; value >= INT32_MIN && value <= INT32_MAX; value += by) {
    set_slot(args, 0, int_desc(static_cast<int32_t>(value)));
    const int signal = interp(GEN_BUILTIN, args);
    if (signal != SIG_RESUME) return signal;
  }
  return SIG_FAIL;
}
