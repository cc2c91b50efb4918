// String scanning: s ? e begins with the operator `?` (scan_begin) and ends
// with `escan` (scan_end); the tab-match operator =s moves &pos over a match.
//
// `?` gets the value of s in slot 0 and, in slots 1 and 2, the environment in
// force before the scan (pushed by the loop). It installs the new subject and
// suspends a handle on the saved slots, which `escan` receives together with
// the value of e. Each suspension swaps the inner environment out and each
// resumption swaps it back, so that the code around the scan always sees its
// own &subject and &pos. The procedure frame's scan_save names the saved
// slots of the outermost scan active in the procedure, for the loop to swap
// when the procedure suspends or is resumed.
#include <cstring>

#include "interp/errors.h"
#include "interp/frames.h"
#include "interp/interp.h"
#include "operators/operators.h"
#include "operators/scan_environment.h"
#include "runtime/convert.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/static_data.h"
#include "runtime/variables.h"

namespace {
Addr scan_save() { return vm.proc_frame ? arena_at<ProcFrame>(vm.proc_frame)->scan_save : 0; }
void set_scan_save(Addr saved) {
  if (vm.proc_frame) arena_at<ProcFrame>(vm.proc_frame)->scan_save = saved;
}

// Converts *d to a string whose characters lie in the string region (or
// where a string already was): a converted value is copied out of the
// conversion buffer. RC_OK, or RC_ERROR with the error recorded (103 naming
// *d, or a storage error).
int to_lasting_string(Descriptor* d) {
  ConvBuffer buffer;
  Descriptor value = *d;
  const int cv = to_string(&value, buffer.addr());
  if (cv == CV_FAILED) {
    record_error(103, d);
    return RC_ERROR;
  }
  if (cv == CV_CONVERTED) {
    const uint32_t n = str_len(value);
    if (reserve_string_space(n) == RC_ERROR) return RC_ERROR;
    value = str_desc(n, new_string(value.val, n));
  }
  *d = value;
  return RC_OK;
}

bool is_scan_keyword(Descriptor d) {
  return d.tag == TAG_KEYWORD_VAR && (d.val == sdata.kw_subject || d.val == sdata.kw_pos);
}

int raise_recorded() {
  run_error(0, nullptr);
  return SIG_FAIL;
}
}  // namespace

int scan_begin(int, Addr args) {
  const Addr saved = arg_slot(args, 1);
  Descriptor subject = load_desc(args);
  if (is_variable(subject)) {
    if (deref(&subject) == RC_ERROR) return raise_recorded();
    store_desc(args, subject);
  }
  if (to_lasting_string(&subject) == RC_ERROR) return raise_recorded();
  store_desc(args, subject);

  set_scan_subject(subject);
  set_scan_pos(1);
  if (scan_save() == 0) set_scan_save(saved);
  const Addr frame = vm.proc_frame;
  store_desc(args, var_desc(saved));

  const int signal = interp(GEN_BUILTIN, args);
  if (vm.proc_frame != frame) return signal;
  set_scan_subject(load_desc(saved));
  set_scan_pos(load_int(saved + 12));
  if (scan_save() == saved) set_scan_save(0);
  return signal == SIG_RESUME ? SIG_FAIL : signal;
}

int scan_end(int, Addr args) {
  const Addr value_slot = arg_slot(args, 1);
  const Descriptor handle = load_desc(args);
  Descriptor value = load_desc(value_slot);
  if (is_scan_keyword(value) && deref(&value) == RC_ERROR) return raise_recorded();
  store_desc(args, value);
  store_desc(value_slot, handle);

  const Addr saved = handle.val;
  swap_scan_environment(saved);
  if (scan_save() == saved) set_scan_save(0);
  const Addr frame = vm.proc_frame;

  const int signal = interp(GEN_BUILTIN, args);
  if (vm.proc_frame != frame) return signal;
  swap_scan_environment(saved);
  if (scan_save() == 0) set_scan_save(saved);
  return signal == SIG_RESUME ? SIG_FAIL : signal;
}

int op_tab_match(Addr args) {
  const CallSite site = current_call_site(args);
  const Addr operand = arg_slot(args, 1);
  ConvBuffer buffer;
  Descriptor s = load_desc(operand);
  const int cv = to_string(&s, buffer.addr());
  if (cv == CV_FAILED) {
    const Descriptor offender = load_desc(operand);
    run_error(103, &offender);
    return SIG_FAIL;
  }

  const int32_t old_pos = scan_pos();
  const Descriptor subject = scan_subject();
  const uint32_t n = str_len(s);
  if (static_cast<int64_t>(n) > static_cast<int64_t>(str_len(subject)) - old_pos + 1) return SIG_FAIL;
  if (n != 0 && std::memcmp(arena_range(s.val, n), arena_range(subject.val + old_pos - 1, n), n) != 0)
    return SIG_FAIL;

  if (cv == CV_CONVERTED) {
    if (reserve_string_space(n) == RC_ERROR) return raise_recorded();
    s = str_desc(n, new_string(s.val, n));
  }
  set_scan_pos(old_pos + static_cast<int32_t>(n));
  store_desc(args, s);
  return suspend_then_restore_pos(site, old_pos);
}
