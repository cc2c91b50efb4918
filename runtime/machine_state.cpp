/*
 * Defines the shared machine state, records errors in it and resets it by assigning a freshly
 * initialized object.
 */
#include "runtime/machine_state.h"

#include "runtime/error_table.h"

MachineState vm;

void record_error(int number, const Descriptor* offender) {
  vm.error_number = static_cast<int16_t>(number);
  vm.error_text = error_text_of(number);
  vm.error_offender = (number > 0 && offender) ? *offender : null_desc();
}

void reset_machine_state() { vm = MachineState{}; }
