// The scanning environment, &subject and &pos, and the services that the
// scanning operators and the positioning functions share.
#pragma once

#include <cstdint>

#include "runtime/descriptor.h"

Descriptor scan_subject();
int32_t scan_pos();
void set_scan_subject(Descriptor subject);
void set_scan_pos(int32_t pos);

// Exchanges &subject and &pos with a saved environment: the subject
// descriptor at `saved` and the integer descriptor after it. Doing it twice
// restores both.
void swap_scan_environment(Addr saved);

// What the traceback shows about a call: taken when a routine starts and put
// back before it raises an error after a resumption, when the registers
// describe whatever ran during the suspension.
struct CallSite {
  Addr args;
  Descriptor callee;  // slot 0 as the routine received it
  uint32_t opcode;
  int32_t nargs;
};
CallSite current_call_site(Addr args);
void reinstate_call_site(const CallSite& site);

// Suspends the result in slot 0 of a routine that moved &pos from `old_pos`.
// On resumption &pos goes back to `old_pos` and the answer is SIG_FAIL;
// if the subject has meanwhile become too short for `old_pos`, error 205
// names the current &pos instead. Any other signal is answered unchanged.
int suspend_then_restore_pos(const CallSite& site, int32_t old_pos);
