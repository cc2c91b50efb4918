// A cap on the instructions one run may execute, compiled in only with
// NOLT_STEP_BUDGET (the fuzz build). Hostile icode may loop for ever, which
// is the program's own business; a harness that runs many programs in one
// process sets a budget before each run, so that such a loop ends the run
// instead of looking like a hang of the interpreter.
#pragma once

#include <cstdint>

// The exit status of a run that used up its budget.
inline constexpr int STEP_BUDGET_STATUS = 125;

#ifdef NOLT_STEP_BUDGET
// Instructions left; the loop counts one per instruction.
extern int64_t step_budget;
// Ends the program (through the ordinary end, so a harness hook sees it)
// with STEP_BUDGET_STATUS.
[[noreturn]] void step_budget_exhausted();
#define COUNT_STEP() (--step_budget < 0 ? step_budget_exhausted() : (void)0)
#else
#define COUNT_STEP() ((void)0)
#endif
