#include "interp/step_budget.h"

#ifdef NOLT_STEP_BUDGET
#include <chrono>

#include "runtime/program_end.h"

int64_t step_budget = INT64_MAX;

namespace {
using Clock = std::chrono::steady_clock;
// The clock is read once per stretch of this many instructions.
constexpr int64_t STRETCH = 256;

int64_t instructions_left = 0;  // beyond the current stretch
bool timed = false;
Clock::time_point deadline;
}  // namespace

void set_step_budget(int64_t instructions, int64_t milliseconds) {
  if (instructions < 0) {
    step_budget = INT64_MAX;
    return;
  }
  timed = milliseconds > 0;
  if (timed) deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
  step_budget = instructions < STRETCH ? instructions : STRETCH;
  instructions_left = instructions - step_budget;
}

void step_budget_check() {
  if (instructions_left <= 0 || (timed && Clock::now() >= deadline)) {
    step_budget = INT64_MAX;  // the end itself may run a few more instructions
    end_program(STEP_BUDGET_STATUS);
  }
  step_budget = instructions_left < STRETCH ? instructions_left : STRETCH;
  instructions_left -= step_budget;
}
#endif
