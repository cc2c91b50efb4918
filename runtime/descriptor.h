// Descriptors: the two-word cell that holds every Nolt value and variable.
//
//   tag bit 31 clear   a string: tag is the length, val the address of the
//                      first character (no terminator; any of 256 codes)
//   tag bit 31 set     FLAG_NOTSTR, then:
//     bit 30 FLAG_VAR      a variable
//       bit 29 FLAG_TRAPPED  trapped: val addresses a trapped-variable block,
//                            bits 0..5 the block's type code
//       bit 29 clear         plain: val addresses the target descriptor, bits
//                            0..27 the word offset of the target inside its
//                            enclosing block (0 when it lies in no block)
//     bit 28 FLAG_PTR      val is the address of a block
//     bits 0..5            the type code
//
// Tests are made in that order: string, variable, trapped, type code.
#pragma once

#include <cstdint>

#include "runtime/arena.h"

struct Descriptor {
  uint32_t tag;
  uint32_t val;
} __attribute__((packed));
static_assert(sizeof(Descriptor) == 8);

// Type codes: also the `kind` word of every block of the type.
enum TypeCode : uint32_t {
  TC_NULL = 0,
  TC_INTEGER = 1,
  TC_REAL = 3,
  TC_CSET = 4,
  TC_FILE = 5,
  TC_PROC = 6,
  TC_LIST = 7,
  TC_TABLE = 8,
  TC_RECORD = 9,
  TC_TABLE_ELEM = 10,
  TC_LIST_ELEM = 11,
  TC_SUBSTR_VAR = 12,
  TC_KEYWORD_VAR = 13,
  TC_TABLE_ELEM_VAR = 14,
  TC_SET = 15,
  TC_SET_ELEM = 16,
  TC_REFRESH = 17,
  TC_COEXPR = 18,
  TC_EXTERNAL = 19,
};
inline constexpr uint32_t TYPE_CODE_COUNT = 20;

inline constexpr uint32_t FLAG_NOTSTR = 0x80000000u;
inline constexpr uint32_t FLAG_VAR = 0x40000000u;
inline constexpr uint32_t FLAG_TRAPPED = 0x20000000u;
inline constexpr uint32_t FLAG_PTR = 0x10000000u;
inline constexpr uint32_t TYPE_MASK = 0x3Fu;
inline constexpr uint32_t OFFSET_MASK = 0x0FFFFFFFu;

inline constexpr uint32_t TAG_NULL = FLAG_NOTSTR | TC_NULL;
inline constexpr uint32_t TAG_INTEGER = FLAG_NOTSTR | TC_INTEGER;
inline constexpr uint32_t pointer_tag(uint32_t code) { return FLAG_NOTSTR | FLAG_PTR | code; }
inline constexpr uint32_t TAG_REAL = pointer_tag(TC_REAL);
inline constexpr uint32_t TAG_CSET = pointer_tag(TC_CSET);
inline constexpr uint32_t TAG_FILE = pointer_tag(TC_FILE);
inline constexpr uint32_t TAG_PROC = pointer_tag(TC_PROC);
inline constexpr uint32_t TAG_LIST = pointer_tag(TC_LIST);
inline constexpr uint32_t TAG_TABLE = pointer_tag(TC_TABLE);
inline constexpr uint32_t TAG_RECORD = pointer_tag(TC_RECORD);
inline constexpr uint32_t TAG_TABLE_ELEM = pointer_tag(TC_TABLE_ELEM);
inline constexpr uint32_t TAG_LIST_ELEM = pointer_tag(TC_LIST_ELEM);
inline constexpr uint32_t TAG_SET = pointer_tag(TC_SET);
inline constexpr uint32_t TAG_SET_ELEM = pointer_tag(TC_SET_ELEM);
inline constexpr uint32_t TAG_REFRESH = pointer_tag(TC_REFRESH);
inline constexpr uint32_t TAG_COEXPR = pointer_tag(TC_COEXPR);
inline constexpr uint32_t TAG_EXTERNAL = pointer_tag(TC_EXTERNAL);
inline constexpr uint32_t trapped_tag(uint32_t code) {
  return FLAG_NOTSTR | FLAG_VAR | FLAG_TRAPPED | FLAG_PTR | code;
}
inline constexpr uint32_t TAG_SUBSTR_VAR = trapped_tag(TC_SUBSTR_VAR);
inline constexpr uint32_t TAG_KEYWORD_VAR = trapped_tag(TC_KEYWORD_VAR);
inline constexpr uint32_t TAG_TABLE_ELEM_VAR = trapped_tag(TC_TABLE_ELEM_VAR);
inline constexpr uint32_t TAG_VAR = FLAG_NOTSTR | FLAG_VAR | FLAG_PTR;  // plus a word offset

static_assert(TAG_REAL == 0x90000003u && TAG_COEXPR == 0x90000012u && TAG_EXTERNAL == 0x90000013u);
static_assert(TAG_SUBSTR_VAR == 0xF000000Cu && TAG_TABLE_ELEM_VAR == 0xF000000Eu);
static_assert(TAG_VAR == 0xD0000000u);

// Classification, in the order the tests must be made.
inline bool is_string(Descriptor d) { return (d.tag & FLAG_NOTSTR) == 0; }
inline bool is_variable(Descriptor d) { return (d.tag & (FLAG_NOTSTR | FLAG_VAR)) == (FLAG_NOTSTR | FLAG_VAR); }
inline bool is_trapped(Descriptor d) {
  return (d.tag & (FLAG_NOTSTR | FLAG_VAR | FLAG_TRAPPED)) == (FLAG_NOTSTR | FLAG_VAR | FLAG_TRAPPED);
}
inline bool is_plain_variable(Descriptor d) {
  return (d.tag & (FLAG_NOTSTR | FLAG_VAR | FLAG_TRAPPED)) == (FLAG_NOTSTR | FLAG_VAR);
}
inline bool is_pointer(Descriptor d) { return (d.tag & (FLAG_NOTSTR | FLAG_PTR)) == (FLAG_NOTSTR | FLAG_PTR); }
// The type code of a non-string value or trapped variable.
inline uint32_t type_code(Descriptor d) { return d.tag & TYPE_MASK; }
inline uint32_t var_offset(Descriptor d) { return d.tag & OFFSET_MASK; }
inline bool is_null(Descriptor d) { return d.tag == TAG_NULL; }
inline bool is_integer(Descriptor d) { return d.tag == TAG_INTEGER; }
inline uint32_t str_len(Descriptor d) { return d.tag; }
inline int32_t int_val(Descriptor d) { return static_cast<int32_t>(d.val); }

// Constructors.
inline Descriptor null_desc() { return {TAG_NULL, 0}; }
inline Descriptor int_desc(int32_t i) { return {TAG_INTEGER, static_cast<uint32_t>(i)}; }
inline Descriptor str_desc(uint32_t len, Addr chars) { return {len, chars}; }
inline Descriptor block_desc(uint32_t tag, Addr block) { return {tag, block}; }
// A plain variable for the descriptor at `target`, `offset` words into its block.
inline Descriptor var_desc(Addr target, uint32_t offset = 0) { return {TAG_VAR | offset, target}; }

inline bool operator==(Descriptor a, Descriptor b) { return a.tag == b.tag && a.val == b.val; }

// Arena access for descriptors.
inline Descriptor load_desc(Addr a) {
  Descriptor d;
  std::memcpy(&d, arena_base + a, 8);
  return d;
}
inline void store_desc(Addr a, Descriptor d) { std::memcpy(arena_base + a, &d, 8); }
