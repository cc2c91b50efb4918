/*
 * Resets the emulated machine's parts one after another, each through its own module.
 */
#include "functions/dos/emulation.h"

#include "functions/dos/conventional_heap.h"
#include "functions/dos/input_mode.h"
#include "functions/dos/port_space.h"
#include "functions/dos/real_memory.h"
#include "runtime/program_end.h"

void dos_emulation_init() {
  // Undoes raw mode left by an earlier start.
  input_restore();
  init_real_memory();
  conventional_heap_reset();
  port_space_reset();
  set_end_cleanup(input_restore);
}
