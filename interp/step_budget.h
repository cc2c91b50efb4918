// A cap on what one run may do, compiled in only with NOLT_STEP_BUDGET (the
// fuzz build). Hostile icode may loop for ever, which is the program's own
// business; a harness that runs many programs in one process sets a budget
// before each run, so that such a loop ends the run instead of looking like a
// hang of the interpreter. The budget is a number of instructions and a time
// limit, for loops whose every turn is slow (a collection of a full heap on
// each reservation, say).
#pragma once

#include <cstdint>

// The exit status of a run that used up its budget.
inline constexpr int STEP_BUDGET_STATUS = 125;

#ifdef NOLT_STEP_BUDGET
// Instructions until the next look at the budget; the loop counts one per
// instruction and calls step_budget_check when it goes below zero.
extern int64_t step_budget;

// Allows `instructions` more instructions and `milliseconds` of time (0: no
// time limit) from now; a negative count of instructions lifts the budget.
void set_step_budget(int64_t instructions, int64_t milliseconds);

// Ends the program (through the ordinary end, so a harness hook sees it)
// with STEP_BUDGET_STATUS when the budget is used up; otherwise allows the
// next stretch of instructions.
void step_budget_check();

#define COUNT_STEP() (--step_budget < 0 ? step_budget_check() : (void)0)
#else
#define COUNT_STEP() ((void)0)
#endif
