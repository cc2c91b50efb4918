#include "functions/type_names.h"

#include <cstdint>
#include <iterator>

#include "interp/errors.h"
#include "runtime/blocks.h"
#include "runtime/static_data.h"

namespace {
struct TypeName {
  uint32_t tag;
  const char* name;
};
constexpr TypeName TYPE_NAMES[] = {
    {TAG_NULL, "null"},  {TAG_INTEGER, "integer"}, {TAG_REAL, "real"},   {TAG_CSET, "cset"},
    {TAG_FILE, "file"},  {TAG_PROC, "procedure"},  {TAG_LIST, "list"},   {TAG_TABLE, "table"},
    {TAG_SET, "set"},    {TAG_COEXPR, "co-expression"}, {TAG_EXTERNAL, "external"},
};
constexpr int NAME_COUNT = static_cast<int>(std::size(TYPE_NAMES)) + 1;  // and "string"

// The names live in one static-data block, made at the first use after each
// build of static data.
struct NameBlock {
  Descriptor names[NAME_COUNT];
} __attribute__((packed));

Addr name_block = 0;
uint32_t made_in = 0;

const NameBlock& names() {
  if (name_block == 0 || made_in != static_generation) {
    name_block = static_alloc(sizeof(NameBlock));
    made_in = static_generation;
    auto* b = arena_at<NameBlock>(name_block);
    for (int k = 0; k + 1 < NAME_COUNT; ++k) b->names[k] = static_string(TYPE_NAMES[k].name);
    b->names[NAME_COUNT - 1] = static_string("string");
  }
  return *arena_at<NameBlock>(name_block);
}
}  // namespace

Descriptor type_name_of(Descriptor v) {
  if (is_string(v)) return names().names[NAME_COUNT - 1];
  if (v.tag == TAG_RECORD) {
    const Descriptor constructor = arena_at<RecordBlock>(v.val)->constructor;
    return arena_at<ProcBlock>(constructor.val)->name;
  }
  for (int k = 0; k + 1 < NAME_COUNT; ++k)
    if (TYPE_NAMES[k].tag == v.tag) return names().names[k];
  system_error("type: unknown type.");
}
