/*
 * Builds the constants, predefined csets, standard files and keyword variables in the static area
 * and records their addresses in sdata. static_alloc hands out space upwards and frees nothing
 * singly; init_static_data drops the whole area and builds it again in the same order. Addresses
 * and descriptors kept from before a reset must not be relied on for their contents, and
 * static_generation changes with each one.
 */
#include "runtime/static_data.h"

#include <cstring>

#include "interp/errors.h"
#include "runtime/error_table.h"

StaticData sdata;
uint32_t static_generation = 0;

namespace {
using namespace arena_map;

Addr static_free = STATIC_BASE;
Addr static_granted = STATIC_BASE;

Addr cset_block(int count, bool (*member)(int c)) {
  Addr b = static_alloc(sizeof(CsetBlock));
  auto* cs = arena_at<CsetBlock>(b);
  cs->kind = TC_CSET;
  cs->count = count;
  // Bits are only ever switched on, which relies on static_alloc returning zeroed memory. 'A' is
  // 65, so it sets bit 1 of byte 8. The count is passed in and must agree with the predicate.
  for (int c = 0; c < 256; ++c)
    if (member(c)) cs->bits[c / 8] |= static_cast<uint8_t>(1u << (c % 8));
  return b;
}

Addr file_block(uint32_t stream, uint32_t status, const char* name) {
  Addr b = static_alloc(sizeof(FileBlock));
  auto* f = arena_at<FileBlock>(b);
  f->kind = TC_FILE;
  f->stream = stream;
  f->status = status;
  f->name = static_string(name);
  return b;
}

Addr keyword_block(const char* name) {
  Addr b = static_alloc(sizeof(KeywordVarBlock));
  auto* k = arena_at<KeywordVarBlock>(b);
  k->kind = TC_KEYWORD_VAR;
  k->name = static_string(name);
  return b;
}

Addr value_cell(Descriptor d) {
  Addr a = static_alloc(8);
  store_desc(a, d);
  return a;
}

void set_keyword(Addr kw, Descriptor value) { arena_at<KeywordVarBlock>(kw)->value = value; }
}  // namespace

Addr static_alloc(uint32_t size) {
  // Rounds up to a multiple of 4, so 5 becomes 8. The sums are 64-bit so that a large size can't
  // wrap past the limit test.
  uint64_t start = (uint64_t{static_free} + 3) & ~3ull;
  uint64_t end = start + size;
  if (end > STATIC_END) system_error("static data exhausted");
  if (end > static_granted) {
    // Grants whole pages, and only those beyond what is already granted; later small requests then
    // fit without another grant.
    uint64_t new_granted = (end + PAGE - 1) & ~(PAGE - 1);
    arena_grant(static_granted, new_granted - static_granted);
    static_granted = static_cast<Addr>(new_granted);
  }
  static_free = static_cast<Addr>(end);
  std::memset(arena_range(static_cast<Addr>(start), size), 0, size);
  return static_cast<Addr>(start);
}

Descriptor static_string(std::string_view text) {
  // The extra byte stays zero from static_alloc and ends the text for C readers; the descriptor's
  // length leaves it out.
  Addr a = static_alloc(static_cast<uint32_t>(text.size() + 1));
  std::memcpy(arena_range(a, text.size()), text.data(), text.size());
  return str_desc(static_cast<uint32_t>(text.size()), a);
}

void init_static_data() {
  // Start from an empty static area, so that a reset also undoes anything a
  // program wrote into static cells.
  if (static_granted > STATIC_BASE) arena_revoke(STATIC_BASE, static_granted - STATIC_BASE);
  static_free = static_granted = STATIC_BASE;
  ++static_generation;
  sdata = StaticData{};
  // Allocated first, so it lies at the start of the static area.
  sdata.static_region_point = static_alloc(4);
  sdata.null_value = value_cell(null_desc());
  sdata.integer_zero = value_cell(int_desc(0));
  sdata.integer_one = value_cell(int_desc(1));
  sdata.empty_string = static_string("");
  sdata.blank = static_string(" ");
  sdata.lcase_string = static_string("abcdefghijklmnopqrstuvwxyz");
  sdata.ucase_string = static_string("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  sdata.open_mode = static_string("r");
  sdata.ascii_cset = cset_block(128, [](int c) { return c < 128; });
  sdata.all_cset = cset_block(256, [](int) { return true; });
  sdata.digits_cset = cset_block(10, [](int c) { return c >= '0' && c <= '9'; });
  sdata.lcase_cset = cset_block(26, [](int c) { return c >= 'a' && c <= 'z'; });
  sdata.ucase_cset = cset_block(26, [](int c) { return c >= 'A' && c <= 'Z'; });
  sdata.errout_file = file_block(STREAM_ERROUT, FS_WRITE, "&errout");
  sdata.input_file = file_block(STREAM_INPUT, FS_READ, "&input");
  sdata.output_file = file_block(STREAM_OUTPUT, FS_WRITE, "&output");
  sdata.kw_pos = keyword_block("&pos");
  sdata.kw_random = keyword_block("&random");
  sdata.kw_subject = keyword_block("&subject");
  sdata.kw_trace = keyword_block("&trace");
  sdata.kw_error = keyword_block("&error");
  set_keyword(sdata.kw_pos, int_desc(1));
  set_keyword(sdata.kw_random, int_desc(0));
  // Needs empty_string from above, so the strings must be built before the keywords get their
  // values.
  set_keyword(sdata.kw_subject, sdata.empty_string);
  set_keyword(sdata.kw_trace, int_desc(0));
  set_keyword(sdata.kw_error, int_desc(0));
  sdata.collector_cells = static_alloc(8 * COLLECTOR_ROOT_CELLS);
  sdata.transfer_cell = static_alloc(8);
  sdata.unknown_file = static_string("?");
  // Comes last, once the allocator has been reset and sdata filled in.
  init_error_texts();
}
