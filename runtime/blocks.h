// Block layouts. Every value other than null, an integer or a string is a block
// that its descriptor addresses; the layouts are binding to the byte because
// the collector walks blocks generically (through the three tables at the end)
// and icode files carry procedure, record-constructor, real and cset blocks.
//
// Blocks are packed: no field is aligned beyond its own width, and blocks may
// lie at any address. Reach them with arena_at<T>(addr) and their fields with
// `->`; the packed attribute makes every access unaligned-safe. Addresses of
// fields (for variables) are formed as Addr arithmetic with offsetof.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/descriptor.h"

#define NOLT_PACKED __attribute__((packed))

// Every block starts with `kind`: its type code with the upper half 0. Bit 15
// is the collector's mark; during a collection `kind` may hold a chain address.
struct BlockHeader {
  uint32_t kind;
} NOLT_PACKED;

// Blocks whose size is stored in their second word.
struct SizedBlockHeader {
  uint32_t kind;
  uint32_t size;
} NOLT_PACKED;

struct RealBlock {
  uint32_t kind;  // TC_REAL
  double number;
} NOLT_PACKED;

inline constexpr uint32_t CSET_BYTES = 32;
struct CsetBlock {
  uint32_t kind;  // TC_CSET
  int32_t count;  // members, or -1 until counted
  // Character c is a member when bit (c mod 8) of byte (c div 8) is set.
  uint8_t bits[CSET_BYTES];
} NOLT_PACKED;

// File status bits.
inline constexpr uint32_t FS_READ = 1;
inline constexpr uint32_t FS_WRITE = 2;
inline constexpr uint32_t FS_CREATE = 4;
inline constexpr uint32_t FS_APPEND = 8;

struct FileBlock {
  uint32_t kind;    // TC_FILE
  uint32_t stream;  // index into the table of host streams
  uint32_t status;  // FS_* bits; 0 when closed
  Descriptor name;
} NOLT_PACKED;

struct ProcBlock {
  uint32_t kind;  // TC_PROC
  uint32_t size;  // 36 + 8 per local name
  // Icode address of the first instruction of a procedure; for a built-in or a
  // record constructor, an index into the table of routines.
  uint32_t entry;
  int32_t param_count;    // -1: any number of arguments (built-ins)
  int32_t dynamic_count;  // dynamic locals; -1 built-in, -2 record constructor
  int32_t static_count;   // statics; record number for a constructor
  int32_t first_static;   // index of the first static in the static area
  Descriptor name;
  Descriptor local_names[];  // parameters, dynamic locals, statics (or field names)
} NOLT_PACKED;
inline constexpr int32_t DYNAMIC_BUILTIN = -1;
inline constexpr int32_t DYNAMIC_RECORD = -2;

struct ListBlock {
  uint32_t kind;  // TC_LIST
  uint32_t size;  // number of elements
  Descriptor head, tail;  // TAG_LIST_ELEM, or null when there is no element block
} NOLT_PACKED;

struct ListElemBlock {
  uint32_t kind;  // TC_LIST_ELEM
  uint32_t size;  // 36 + 8 per slot
  uint32_t slot_count;
  uint32_t first;  // slot of this block's first element
  uint32_t used;
  Descriptor prev, next;  // TAG_LIST_ELEM neighbours, or null
  Descriptor slots[];     // element k is slot (first + k) mod slot_count
} NOLT_PACKED;

inline constexpr uint32_t BUCKET_COUNT = 37;

struct TableBlock {
  uint32_t kind;  // TC_TABLE
  uint32_t size;  // number of elements
  Descriptor default_value;
  Descriptor buckets[BUCKET_COUNT];
} NOLT_PACKED;

struct TableElemBlock {
  uint32_t kind;  // TC_TABLE_ELEM
  int32_t hash;
  Descriptor next;  // TAG_TABLE_ELEM, or null at the end of the chain
  Descriptor key;
  Descriptor value;
} NOLT_PACKED;

struct SetBlock {
  uint32_t kind;  // TC_SET
  uint32_t size;
  Descriptor buckets[BUCKET_COUNT];
} NOLT_PACKED;

struct SetElemBlock {
  uint32_t kind;  // TC_SET_ELEM
  int32_t hash;
  Descriptor next;
  Descriptor member;
} NOLT_PACKED;

struct RecordBlock {
  uint32_t kind;  // TC_RECORD
  uint32_t size;  // 16 + 8 per field
  Descriptor constructor;  // TAG_PROC; its param_count is the number of fields
  Descriptor fields[];
} NOLT_PACKED;

struct SubstrVarBlock {
  uint32_t kind;  // TC_SUBSTR_VAR
  uint32_t length;
  uint32_t position;  // of the first character in the base string, from 1
  Descriptor base;    // the variable that holds the string
} NOLT_PACKED;

struct KeywordVarBlock {
  uint32_t kind;          // TC_KEYWORD_VAR
  uint32_t assign_check;  // index into the table of routines
  Descriptor value;
  Descriptor name;
} NOLT_PACKED;

// Same layout as TableElemBlock: assigning through it while the key is absent
// turns the block itself into the new element (`table` becomes `next`).
struct TableElemVarBlock {
  uint32_t kind;  // TC_TABLE_ELEM_VAR
  int32_t hash;
  Descriptor table;  // TAG_TABLE
  Descriptor key;
  Descriptor value;  // null
} NOLT_PACKED;

inline constexpr uint32_t REFRESH_FRAME_BYTES = 40;
struct RefreshBlock {
  uint32_t kind;  // TC_REFRESH
  uint32_t size;  // 56 + 8 per saved descriptor
  uint32_t entry;
  uint32_t local_count;
  uint8_t frame[REFRESH_FRAME_BYTES];  // copy of the creator's ProcFrame and 8 bytes after it
  Descriptor saved[];  // procedure, arguments, then the dynamic locals
} NOLT_PACKED;

struct CoexprBlock {
  uint32_t kind;  // TC_COEXPR
  uint32_t result_count;
  uint32_t serial;
  uint32_t link;  // next created co-expression block, newest first
  uint32_t saved_proc_frame;
  uint32_t saved_expr_frame;
  uint32_t saved_gen_frame;
  uint32_t saved_arg_base;
  uint32_t saved_ipc;
  uint32_t saved_depth;
  uint32_t saved_stack_top;
  uint32_t transmit_slot;
  Descriptor refresh;  // TAG_REFRESH, or null for the main co-expression
  uint32_t activators;  // top ActivatorBlock, 0 when none
  // Machine context: the index of the co-expression's host context slot and
  // the stack address recorded at creation.
  uint32_t context[2];
  uint8_t reserved[52];  // up to the start of the interpreter stack
} NOLT_PACKED;
inline constexpr uint32_t COEXPR_STACK_OFFSET = 120;

inline constexpr uint32_t ACTIVATOR_ENTRIES = 100;
struct ActivatorEntry {
  uint32_t repeat;
  uint32_t activator;  // CoexprBlock address
} NOLT_PACKED;
struct ActivatorBlock {
  uint16_t entry_count;
  uint32_t previous;
  ActivatorEntry entries[ACTIVATOR_ENTRIES];
} NOLT_PACKED;

struct ExternalBlock {
  uint32_t kind;  // TC_EXTERNAL
  uint32_t size;
} NOLT_PACKED;

// The byte layouts, checked.
static_assert(sizeof(RealBlock) == 12 && offsetof(RealBlock, number) == 4);
static_assert(sizeof(CsetBlock) == 40 && offsetof(CsetBlock, bits) == 8);
static_assert(sizeof(FileBlock) == 20 && offsetof(FileBlock, name) == 12);
static_assert(sizeof(ProcBlock) == 36 && offsetof(ProcBlock, name) == 28 &&
              offsetof(ProcBlock, entry) == 8 && offsetof(ProcBlock, param_count) == 12 &&
              offsetof(ProcBlock, dynamic_count) == 16 && offsetof(ProcBlock, static_count) == 20 &&
              offsetof(ProcBlock, first_static) == 24);
static_assert(sizeof(ListBlock) == 24 && offsetof(ListBlock, head) == 8 && offsetof(ListBlock, tail) == 16);
static_assert(sizeof(ListElemBlock) == 36 && offsetof(ListElemBlock, prev) == 20 &&
              offsetof(ListElemBlock, next) == 28 && offsetof(ListElemBlock, slots) == 36);
static_assert(sizeof(TableBlock) == 312 && offsetof(TableBlock, default_value) == 8 &&
              offsetof(TableBlock, buckets) == 16);
static_assert(sizeof(TableElemBlock) == 32 && offsetof(TableElemBlock, next) == 8 &&
              offsetof(TableElemBlock, key) == 16 && offsetof(TableElemBlock, value) == 24);
static_assert(sizeof(SetBlock) == 304 && offsetof(SetBlock, buckets) == 8);
static_assert(sizeof(SetElemBlock) == 24 && offsetof(SetElemBlock, member) == 16);
static_assert(sizeof(RecordBlock) == 16 && offsetof(RecordBlock, constructor) == 8 &&
              offsetof(RecordBlock, fields) == 16);
static_assert(sizeof(SubstrVarBlock) == 20 && offsetof(SubstrVarBlock, base) == 12);
static_assert(sizeof(KeywordVarBlock) == 24 && offsetof(KeywordVarBlock, value) == 8 &&
              offsetof(KeywordVarBlock, name) == 16);
static_assert(sizeof(TableElemVarBlock) == sizeof(TableElemBlock) &&
              offsetof(TableElemVarBlock, table) == offsetof(TableElemBlock, next) &&
              offsetof(TableElemVarBlock, value) == offsetof(TableElemBlock, value));
static_assert(sizeof(RefreshBlock) == 56 && offsetof(RefreshBlock, frame) == 16);
static_assert(offsetof(CoexprBlock, saved_proc_frame) == 16 && offsetof(CoexprBlock, saved_stack_top) == 40 &&
              offsetof(CoexprBlock, transmit_slot) == 44 && offsetof(CoexprBlock, refresh) == 48 &&
              offsetof(CoexprBlock, activators) == 56 && offsetof(CoexprBlock, context) == 60 &&
              sizeof(CoexprBlock) == COEXPR_STACK_OFFSET);
static_assert(sizeof(ActivatorBlock) == 806 && offsetof(ActivatorBlock, previous) == 2 &&
              offsetof(ActivatorBlock, entries) == 6);

// Word offsets of plain variables that address block fields.
inline constexpr uint32_t record_field_offset(uint32_t i) { return 4 + 2 * i; }
inline constexpr uint32_t list_slot_offset(uint32_t i) { return 9 + 2 * i; }
inline constexpr uint32_t TABLE_ELEM_VALUE_OFFSET = 6;
static_assert(record_field_offset(0) * 4 == offsetof(RecordBlock, fields));
static_assert(list_slot_offset(0) * 4 == offsetof(ListElemBlock, slots));
static_assert(TABLE_ELEM_VALUE_OFFSET * 4 == offsetof(TableElemBlock, value));

// Per type code: size (0: in the second word; -1: never in the block region),
// byte offset of the first descriptor (-1 or 0: none), and the name images use.
extern const int32_t block_size_table[TYPE_CODE_COUNT];
extern const int32_t first_desc_table[TYPE_CODE_COUNT];
extern const char* const block_name_table[TYPE_CODE_COUNT];

// Size in bytes of the block at `b`, whose kind is a type code.
inline uint32_t block_size_of_kind(uint32_t kind, Addr b) {
  int32_t s = block_size_table[kind];
  return s > 0 ? static_cast<uint32_t>(s) : load32(b + 4);
}
inline uint32_t block_kind(Addr b) { return load32(b); }
