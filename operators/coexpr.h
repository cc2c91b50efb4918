// Co-expressions: creation, refresh, and the three transfers that the
// activation, result and failure instructions make.
#pragma once

#include "runtime/arena.h"
#include "runtime/machine_state.h"

struct MachineContext;

// The ordinary transfers, all but the context switch, which the instruction
// loop makes itself (resume_context, from one place in the loop for both, so
// that the switch returns where the processor expects it to), with the
// registers written back. Each returns the context to resume, or null with
// nothing done when the general routine below must make the transfer.
//
// x @ C with x and C on top of the stack: after the switch, the activation
// produced a result (in x's slot) unless activation_failed().
MachineContext* ready_activation();
// The body produced the value on top of the stack.
MachineContext* ready_result();

// Why a co-expression regains control (vm.switch_reason).
enum SwitchReason : int16_t { REASON_ACTIVATION = 10, REASON_RESULT = 11, REASON_FAILURE = 12 };
// Whether the activation that the running co-expression made failed, when
// control has come back to it.
inline bool activation_failed() { return vm.switch_reason == REASON_FAILURE; }

// The same in every case, with the registers written back. x @ C: activates
// C, transmitting x. Returns false when the activation fails (C failed, or
// an error that &error converted); true when x's slot holds the result.
bool coexpr_activate();

// The body produced the value on top of the stack (false after a converted
// error: the instruction fails).
bool coexpr_result();

// The running co-expression's body failed.
void coexpr_fail();

// Sets up what co-expressions need before the program runs.
void init_coexprs();
