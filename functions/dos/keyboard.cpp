// getch, getche, kbhit: keys from the console. The string space for a key is
// reserved before the key is read, so that a failed reservation consumes no
// key.
#include <cstdint>

#include "functions/builtins.h"
#include "functions/dos/console.h"
#include "functions/function_support.h"
#include "runtime/regions.h"

namespace {
int read_key(Addr args, bool echo) {
  if (reserve_string_space(1) != RC_OK) return raise_recorded();
  const uint8_t key = console_read_key(echo);
  return result(args, str_desc(1, new_string_from_host(&key, 1)));
}
}  // namespace

int fn_getch(Addr args) { return read_key(args, false); }

int fn_getche(Addr args) { return read_key(args, true); }

int fn_kbhit(Addr) { return console_key_waiting() ? SIG_RESULT : SIG_FAIL; }
