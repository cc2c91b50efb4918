// Small helpers shared by the built-in functions: reading and writing
// argument slots, converting an argument in place, and raising errors with
// the calling convention's outcome (SIG_FAIL once &error has converted the
// error).
#pragma once

#include <cstdint>

#include "interp/calling.h"
#include "interp/errors.h"
#include "runtime/convert.h"
#include "runtime/descriptor.h"
#include "runtime/status.h"

inline Descriptor slot(Addr args, int i) { return load_desc(arg_slot(args, i)); }
inline void set_slot(Addr args, int i, Descriptor d) { store_desc(arg_slot(args, i), d); }

// Result of a built-in that succeeds with `d`.
inline int result(Addr args, Descriptor d) {
  set_slot(args, 0, d);
  return SIG_RESULT;
}

// Raises error `number` naming argument slot i as the offending value.
inline int raise_on_slot(int number, Addr args, int i) {
  const Descriptor offender = slot(args, i);
  run_error(number, &offender);
  return SIG_FAIL;
}
// Raises error `number` without an offending value.
inline int raise_plain(int number) {
  run_error(-number, nullptr);
  return SIG_FAIL;
}
// Raises the error a service routine recorded (RC_ERROR).
inline int raise_recorded() {
  run_error(0, nullptr);
  return SIG_FAIL;
}

// Converts argument slot i to a string in place (a converted value lives in
// `buffer`, which the collector never moves). Raises error 103 and answers
// false when it does not convert.
inline bool string_slot(Addr args, int i, Addr buffer) {
  Descriptor d = slot(args, i);
  if (to_string(&d, buffer) == CV_FAILED) {
    raise_on_slot(103, args, i);
    return false;
  }
  set_slot(args, i, d);
  return true;
}

// Converts argument slot i to an integer; raises error 101 and answers false
// when it does not convert. The slot is left as it was.
inline bool integer_of_slot(Addr args, int i, int32_t* out) {
  if (to_integer(slot(args, i), out) == CV_FAILED) {
    raise_on_slot(101, args, i);
    return false;
  }
  return true;
}
