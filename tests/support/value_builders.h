// Builds values directly in the arena for unit tests, with the allocation
// routines of the regions (each builder reserves what it allocates). Needs a
// machine brought up with bring_up_test_machine.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/blocks.h"
#include "runtime/regions.h"
#include "runtime/static_data.h"

namespace test_values {

// A string in the string region.
inline Descriptor string(std::string_view text) {
  const auto n = static_cast<uint32_t>(text.size());
  EXPECT_EQ(reserve_string_space(n), RC_OK);
  return str_desc(n, new_string_from_host(text.data(), n));
}

inline Descriptor real(double x) {
  EXPECT_EQ(reserve_block_space(sizeof(RealBlock)), RC_OK);
  return block_desc(TAG_REAL, new_real(x));
}

// A cset block whose members are the characters of `members`.
inline Descriptor cset(std::string_view members) {
  EXPECT_EQ(reserve_block_space(sizeof(CsetBlock)), RC_OK);
  const Addr b = new_cset();
  auto* c = arena_at<CsetBlock>(b);
  for (char ch : members) {
    const auto u = static_cast<uint8_t>(ch);
    c->bits[u / 8] = static_cast<uint8_t>(c->bits[u / 8] | (1u << (u % 8)));
  }
  return block_desc(TAG_CSET, b);
}

inline Descriptor file(std::string_view name, uint32_t status = FS_READ) {
  const Descriptor n = string(name);
  EXPECT_EQ(reserve_block_space(sizeof(FileBlock)), RC_OK);
  return block_desc(TAG_FILE, new_file(7, status, n));
}

// A procedure block in static data: dynamic_count DYNAMIC_BUILTIN for a
// built-in, DYNAMIC_RECORD for a record constructor, >= 0 for a procedure.
inline Descriptor procedure(std::string_view name, int32_t param_count, int32_t dynamic_count) {
  const Addr b = static_alloc(sizeof(ProcBlock));
  auto* p = arena_at<ProcBlock>(b);
  p->kind = TC_PROC;
  p->size = sizeof(ProcBlock);
  p->param_count = param_count;
  p->dynamic_count = dynamic_count;
  p->name = static_string(name);
  return block_desc(TAG_PROC, b);
}

// A list whose elements are spread over element blocks as given (a block may
// be empty). Each block has two spare slots and starts at its last slot, so
// that its elements wrap around the end of the slot array.
inline Descriptor list(const std::vector<std::vector<Descriptor>>& blocks) {
  uint32_t bytes = sizeof(ListBlock), total = 0;
  for (const auto& b : blocks) {
    bytes += sizeof(ListElemBlock) + 8 * static_cast<uint32_t>(b.size() + 2);
    total += static_cast<uint32_t>(b.size());
  }
  EXPECT_EQ(reserve_block_space(bytes), RC_OK);
  const Addr l = new_list(total);
  Descriptor previous = null_desc();
  for (const auto& elements : blocks) {
    const auto used = static_cast<uint32_t>(elements.size());
    const uint32_t slots = used + 2, first = slots - 1;
    const Addr e = new_list_elem(slots, first, used);
    for (uint32_t k = 0; k < used; ++k)
      store_desc(e + offsetof(ListElemBlock, slots) + 8 * ((first + k) % slots), elements[k]);
    const Descriptor self = block_desc(TAG_LIST_ELEM, e);
    if (previous.tag == TAG_LIST_ELEM) {
      arena_at<ListElemBlock>(previous.val)->next = self;
      arena_at<ListElemBlock>(e)->prev = previous;
    } else {
      arena_at<ListBlock>(l)->head = self;
    }
    arena_at<ListBlock>(l)->tail = self;
    previous = self;
  }
  return block_desc(TAG_LIST, l);
}
inline Descriptor list(const std::vector<Descriptor>& elements) {
  return list(std::vector<std::vector<Descriptor>>{elements});
}

inline Descriptor record(Descriptor constructor, const std::vector<Descriptor>& fields) {
  const auto n = static_cast<uint32_t>(fields.size());
  EXPECT_EQ(reserve_block_space(sizeof(RecordBlock) + 8 * n), RC_OK);
  const Addr r = new_record(n, constructor.val);
  for (uint32_t i = 0; i < n; ++i) store_desc(r + offsetof(RecordBlock, fields) + 8 * i, fields[i]);
  return block_desc(TAG_RECORD, r);
}

inline Descriptor table(Descriptor default_value = null_desc()) {
  EXPECT_EQ(reserve_block_space(sizeof(TableBlock)), RC_OK);
  return block_desc(TAG_TABLE, new_table(default_value));
}

// Puts key -> value at the head of the key's bucket (enough for a table whose
// buckets hold one element each).
inline void table_insert(Descriptor table, Descriptor key, int32_t hash, Descriptor value) {
  EXPECT_EQ(reserve_block_space(sizeof(TableElemBlock)), RC_OK);
  const Addr e = new_table_elem();
  auto* elem = arena_at<TableElemBlock>(e);
  auto* t = arena_at<TableBlock>(table.val);
  const uint32_t bucket = (static_cast<uint32_t>(hash) & 0xFFFFu) % BUCKET_COUNT;
  elem->hash = hash;
  elem->key = key;
  elem->value = value;
  elem->next = t->buckets[bucket];
  t->buckets[bucket] = block_desc(TAG_TABLE_ELEM, e);
  ++t->size;
}

inline Descriptor set(uint32_t size) {
  EXPECT_EQ(reserve_block_space(sizeof(SetBlock)), RC_OK);
  const Addr s = new_set();
  arena_at<SetBlock>(s)->size = size;
  return block_desc(TAG_SET, s);
}

// A co-expression block in static data with the given serial and results.
inline Descriptor coexpr(uint32_t serial, uint32_t results) {
  const Addr b = static_alloc(sizeof(CoexprBlock));
  auto* c = arena_at<CoexprBlock>(b);
  c->kind = TC_COEXPR;
  c->serial = serial;
  c->result_count = results;
  c->refresh = null_desc();
  return block_desc(TAG_COEXPR, b);
}

inline Descriptor external(uint32_t size_word) {
  EXPECT_EQ(reserve_block_space(sizeof(ExternalBlock)), RC_OK);
  const Addr b = new_block(sizeof(ExternalBlock), TC_EXTERNAL);
  arena_at<ExternalBlock>(b)->size = size_word;
  return block_desc(TAG_EXTERNAL, b);
}

// A descriptor cell in static data holding `value`, and a plain variable for it.
inline Descriptor variable_holding(Descriptor value) {
  const Addr cell = static_alloc(8);
  store_desc(cell, value);
  return var_desc(cell);
}

inline Descriptor substring_var(Descriptor base, uint32_t position, uint32_t length) {
  EXPECT_EQ(reserve_block_space(sizeof(SubstrVarBlock)), RC_OK);
  return block_desc(TAG_SUBSTR_VAR, new_substr_var(length, position, base));
}

inline Descriptor table_elem_var(Descriptor table, Descriptor key, int32_t hash) {
  EXPECT_EQ(reserve_block_space(sizeof(TableElemVarBlock)), RC_OK);
  return block_desc(TAG_TABLE_ELEM_VAR, new_table_elem_var(table, key, hash));
}

inline Descriptor keyword_var(Addr keyword_block) { return block_desc(TAG_KEYWORD_VAR, keyword_block); }

// The bytes of a string descriptor.
inline std::string text_of(Descriptor s) {
  return std::string(reinterpret_cast<const char*>(arena_range(s.val, str_len(s))), str_len(s));
}

// Everything `write` puts on a stream, as a string.
template <class Write>
std::string captured(Write write) {
  char* data = nullptr;
  size_t size = 0;
  std::FILE* f = open_memstream(&data, &size);
  write(f);
  std::fclose(f);
  std::string text(data, size);
  std::free(data);
  return text;
}

}  // namespace test_values
