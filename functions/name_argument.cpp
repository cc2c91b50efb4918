/*
 * Converts a name argument and terminates it through its slot, from which name_text later reads
 * the characters.
 */
#include "functions/name_argument.h"

#include "interp/errors.h"
#include "runtime/convert.h"
#include "runtime/status.h"

bool name_argument(Addr args, int i, Addr buffer) {
  const Addr slot = arg_slot(args, i);
  Descriptor d = load_desc(slot);
  const int conversion = to_string(&d, buffer);
  if (conversion == CV_FAILED) {
    // The slot still holds the unconverted argument for the error to name.
    const Descriptor argument = load_desc(slot);
    run_error(103, &argument);
    return false;
  }
  if (conversion == CV_CONVERTED) {
    // Counts the NUL after the converted text: integer 42 gets length 3.
    store_desc(slot, str_desc(str_len(d) + 1, d.val));
    return true;
  }
  if (to_c_string(arena_at<Descriptor>(slot), buffer) == RC_ERROR) {
    run_error(0, nullptr);
    return false;
  }
  return true;
}

const char* name_text(Addr args, int i) {
  const Descriptor d = load_desc(arg_slot(args, i));
  return reinterpret_cast<const char*>(arena_range(d.val, str_len(d)));
}
