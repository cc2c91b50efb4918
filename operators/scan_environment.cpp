/*
 * Reads and writes the subject and position directly in their keyword blocks, without the
 * assignment checks, so callers must supply a string and a position that fits it. A routine takes
 * its call site before overwriting slot 0, moves the position, then suspends here.
 */
#include "operators/scan_environment.h"

#include "interp/calling.h"
#include "interp/errors.h"
#include "interp/interp.h"
#include "runtime/blocks.h"
#include "runtime/machine_state.h"
#include "runtime/static_data.h"

namespace {
KeywordVarBlock* subject_block() { return arena_at<KeywordVarBlock>(sdata.kw_subject); }
KeywordVarBlock* pos_block() { return arena_at<KeywordVarBlock>(sdata.kw_pos); }
}  // namespace

Descriptor scan_subject() { return subject_block()->value; }
int32_t scan_pos() { return int_val(pos_block()->value); }
void set_scan_subject(Descriptor subject) { subject_block()->value = subject; }
void set_scan_pos(int32_t pos) { pos_block()->value = int_desc(pos); }

void swap_scan_environment(Addr saved) {
  const Descriptor saved_subject = load_desc(saved);
  store_desc(saved, scan_subject());
  set_scan_subject(saved_subject);
  // The integer's value word lies at 8 + 4 = 12; its tag stays untouched.
  const int32_t saved_pos = load_int(saved + 12);
  store_int(saved + 12, scan_pos());
  set_scan_pos(saved_pos);
}

CallSite current_call_site(Addr args) {
  return {args, load_desc(args), vm.last_opcode, vm.trace_nargs};
}

void reinstate_call_site(const CallSite& site) {
  // Slot 0 has since held the suspended result, so the callee is written back.
  store_desc(site.args, site.callee);
  vm.trace_args = site.args;
  vm.last_opcode = site.opcode;
  vm.trace_nargs = site.nargs;
}

int suspend_then_restore_pos(const CallSite& site, int32_t old_pos) {
  const int signal = interp(GEN_BUILTIN, site.args);
  if (signal != SIG_RESUME) return signal;
  // Positions run to length + 1: with a subject of 3 characters, 4 is restored and 5 raises the
  // error.
  if (static_cast<int64_t>(old_pos) > static_cast<int64_t>(str_len(scan_subject())) + 1) {
    reinstate_call_site(site);
    const Descriptor pos = int_desc(scan_pos());
    run_error(205, &pos);
    return SIG_FAIL;
  }
  set_scan_pos(old_pos);
  return SIG_FAIL;
}
