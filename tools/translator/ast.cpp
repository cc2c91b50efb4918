/*
 * Looks up a kind's printed name in a table expanded from NOLT_NODE_KINDS, like the enum.
 */
#include "tools/translator/ast.h"

const char* node_kind_name(NodeKind kind) {
  static constexpr const char* names[] = {
#define NOLT_TABLE_ENTRY(name, printed, children) printed,
      NOLT_NODE_KINDS(NOLT_TABLE_ENTRY)
#undef NOLT_TABLE_ENTRY
  };
  return names[static_cast<size_t>(kind)];
}
