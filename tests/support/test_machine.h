// Brings up a machine for unit tests: the arena, the heap, static data, the
// main scratch stack and regions of the given sizes.
#pragma once

#include <cstdint>

#include "runtime/arena.h"
#include "runtime/heap.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/static_data.h"

struct TestMachineSizes {
  int32_t str_size = 64000;
  int32_t heap_size = 64000;
  int32_t ql_size = 5000;
  uint32_t icode_size = 0;
};

// Returns the icode buffer's address (see init_regions).
inline Addr bring_up_test_machine(TestMachineSizes sizes = {}) {
  arena_init();
  heap_init();
  reset_machine_state();
  init_static_data();
  init_main_scratch();
  vm.settings.str_size = sizes.str_size;
  vm.settings.heap_size = sizes.heap_size;
  vm.settings.ql_size = sizes.ql_size;
  return init_regions(sizes.icode_size);
}
