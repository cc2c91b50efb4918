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
constexpr uint32_t MAGIC = 0x54595045;                                   // "TYPE"

// The names live in one static-data block headed by a magic word and the
// number of the set-up that made it. The static area is rebuilt whenever the
// machine is reset, so the block is remade when its header no longer reads
// back at the remembered address.
struct NameBlock {
  uint32_t magic;
  uint32_t made;
  Descriptor names[NAME_COUNT];
} __attribute__((packed));

Addr name_block = 0;
uint32_t set_ups = 0;

bool name_block_current() {
  if (name_block == 0) return false;
  // Everything below the static area's free end is accessible.
  const Addr static_free = static_alloc(0);
  if (name_block + sizeof(NameBlock) > static_free) return false;
  const auto* b = arena_at<NameBlock>(name_block);
  return b->magic == MAGIC && b->made == set_ups;
}

const NameBlock& names() {
  if (!name_block_current()) {
    name_block = static_alloc(sizeof(NameBlock));
    auto* b = arena_at<NameBlock>(name_block);
    b->magic = MAGIC;
    b->made = ++set_ups;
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
