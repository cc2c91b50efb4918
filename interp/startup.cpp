#include "interp/startup.h"

#include "interp/errors.h"
#include "runtime/arena.h"
#include "runtime/heap.h"
#include "runtime/machine_state.h"
#include "runtime/program_end.h"
#include "runtime/static_data.h"

// Brings up the arena, the heap and static data; the loader and the call of
// main come with the icode loader.
void vmrun_main(int argc, char** argv) {
  arena_init();
  if (!heap_init()) end_program(1);
  reset_machine_state();
  init_static_data();
  int i = 1;
  while (i < argc && argv[i][0] == '-') ++i;
  if (i >= argc) startup_error("no interpreter file supplied");
  end_program(0);
}
