// GetSpace(n) and FreeSpace(A): pieces of conventional memory outside the
// interpreter's regions. Only an address that GetSpace gave out and that is
// still in use can be freed; anything else is error 205 naming the address,
// with the heap left as it was.
#include <cstdint>

#include "functions/builtins.h"
#include "functions/dos/conventional_heap.h"
#include "functions/dos/real_memory.h"
#include "functions/function_support.h"

int fn_GetSpace(Addr args) {
  const Descriptor n = slot(args, 1);
  if (!is_integer(n)) return raise_on_slot(101, args, 1);
  const Addr a = conventional_alloc(n.val & 0xFFFFu);
  if (a == 0) return SIG_FAIL;
  return result(args, int_desc(static_cast<int32_t>(a)));
}

int fn_FreeSpace(Addr args) {
  const Descriptor a = slot(args, 1);
  if (!is_integer(a)) return raise_on_slot(102, args, 1);
  if (!conventional_free(linear_address(int_val(a)))) return raise_on_slot(205, args, 1);
  return SIG_RESULT;
}
