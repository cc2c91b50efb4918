// InPort(p) and OutPort(p, v): bytes in and out of the emulated port space.
// Only the low 16 bits of p name the port; OutPort refuses v above 255 and
// writes the low 8 bits of any other v.
#include <cstdint>

#include "functions/builtins.h"
#include "functions/dos/port_space.h"
#include "functions/function_support.h"

int fn_InPort(Addr args) {
  int32_t port = 0;
  if (!integer_of_slot(args, 1, &port)) return SIG_FAIL;
  return result(args, int_desc(port_in(static_cast<uint16_t>(port))));
}

int fn_OutPort(Addr args) {
  int32_t port = 0, value = 0;
  if (!integer_of_slot(args, 1, &port) || !integer_of_slot(args, 2, &value)) return SIG_FAIL;
  if (value > 255) return raise_on_slot(205, args, 2);
  port_out(static_cast<uint16_t>(port), static_cast<uint8_t>(value));
  return SIG_RESULT;
}
