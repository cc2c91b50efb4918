#include "runtime/collect.h"

#include "runtime/machine_state.h"

void collect_garbage(int) {
  ++vm.collections_total;
  if (vm.stack_top == 0) return;
  // Marking and compaction are not built yet: a collection finds nothing.
}
