#include "interp/step_budget.h"

#ifdef NOLT_STEP_BUDGET
#include "runtime/program_end.h"

int64_t step_budget = INT64_MAX;

void step_budget_exhausted() {
  step_budget = INT64_MAX;  // the end itself may run a few more instructions
  end_program(STEP_BUDGET_STATUS);
}
#endif
