// The block tables and the static data built at start-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/blocks.h"
#include "runtime/static_data.h"
#include "tests/support/test_machine.h"

namespace {
// Compares the tables indexed by type code with literal rows and with the sizes of the block
// structs, then builds the static data and reads it back through the addresses and descriptors in
// sdata. Tests on static data bring the machine up first, because the rows they build copy their
// values out of sdata. A string is reached through a descriptor whose tag is the length and whose
// val is the address. The cset helpers read the membership bits directly, so a stored count can be
// checked against them.
std::string text(Descriptor d) {
  return std::string(reinterpret_cast<const char*>(arena_range(d.val, d.tag)), d.tag);
}

int count_bits(Addr cset) {
  int n = 0;
  // Character c is bit c % 8 of bits[c / 8]: 'a' is 97, so it is bit 1 of bits[12].
  for (int c = 0; c < 256; ++c) n += (arena_at<CsetBlock>(cset)->bits[c / 8] >> (c % 8)) & 1;
  return n;
}

bool member(Addr cset, int c) { return (arena_at<CsetBlock>(cset)->bits[c / 8] >> (c % 8)) & 1; }
}  // namespace

TEST(BlockTables, SizesFirstDescriptorsAndNamesByTypeCode) {
  struct Row {
    uint32_t code;
    int32_t size, first_desc;
    const char* name;
  };
  const Row rows[] = {
      {TC_NULL, -1, -1, "illegal object"},
      {TC_INTEGER, -1, -1, "illegal object"},
      {2, -1, -1, "illegal object"},
      {TC_REAL, 12, 0, "real number"},
      {TC_CSET, 40, 0, "cset"},
      {TC_FILE, 20, 12, "file"},
      {TC_PROC, 0, 28, "procedure"},
      {TC_LIST, 24, 8, "list"},
      {TC_TABLE, 312, 8, "table"},
      {TC_RECORD, 0, 8, "record"},
      {TC_TABLE_ELEM, 32, 8, "table element"},
      {TC_LIST_ELEM, 0, 20, "list element"},
      {TC_SUBSTR_VAR, 20, 12, "substring trapped variable"},
      {TC_KEYWORD_VAR, -1, -1, "keyword trapped variable"},
      {TC_TABLE_ELEM_VAR, 32, 8, "table element trapped variable"},
      {TC_SET, 304, 8, "set"},
      {TC_SET_ELEM, 24, 8, "set elememt"},
      {TC_REFRESH, 0, 56, "refresh block"},
      {TC_COEXPR, -1, -1, "co-expression"},
      {TC_EXTERNAL, 0, 0, "external block"},
  };
  // The number of rows must equal the number of type codes, so a new code fails here until it gets
  // a row. Each row indexes the tables by its own code, so the order of the rows does not matter.
  ASSERT_EQ(std::size(rows), TYPE_CODE_COUNT);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.code);
    EXPECT_EQ(block_size_table[r.code], r.size);
    EXPECT_EQ(first_desc_table[r.code], r.first_desc);
    EXPECT_STREQ(block_name_table[r.code], r.name);
  }
}

TEST(BlockTables, FixedSizesMatchTheLayouts) {
  // These ten are the rows above with a positive size; a row with 0 or -1 gives no size that a
  // struct could match. A cset takes 4 bytes of kind, 4 of count and 32 for its 256 bits, 40 in
  // all.
  EXPECT_EQ(block_size_table[TC_REAL], int32_t(sizeof(RealBlock)));
  EXPECT_EQ(block_size_table[TC_CSET], int32_t(sizeof(CsetBlock)));
  EXPECT_EQ(block_size_table[TC_FILE], int32_t(sizeof(FileBlock)));
  EXPECT_EQ(block_size_table[TC_LIST], int32_t(sizeof(ListBlock)));
  EXPECT_EQ(block_size_table[TC_TABLE], int32_t(sizeof(TableBlock)));
  EXPECT_EQ(block_size_table[TC_TABLE_ELEM], int32_t(sizeof(TableElemBlock)));
  EXPECT_EQ(block_size_table[TC_SUBSTR_VAR], int32_t(sizeof(SubstrVarBlock)));
  EXPECT_EQ(block_size_table[TC_TABLE_ELEM_VAR], int32_t(sizeof(TableElemVarBlock)));
  EXPECT_EQ(block_size_table[TC_SET], int32_t(sizeof(SetBlock)));
  EXPECT_EQ(block_size_table[TC_SET_ELEM], int32_t(sizeof(SetElemBlock)));
}

TEST(StaticData, CsetsHaveTheirMembersAndCounts) {
  bring_up_test_machine();
  struct Row {
    Addr cset;
    int count;
    int first, last;
  };
  const Row rows[] = {
      {sdata.ascii_cset, 128, 0, 127}, {sdata.all_cset, 256, 0, 255}, {sdata.digits_cset, 10, '0', '9'},
      {sdata.lcase_cset, 26, 'a', 'z'}, {sdata.ucase_cset, 26, 'A', 'Z'},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(arena_at<CsetBlock>(r.cset)->kind, TC_CSET);
    EXPECT_EQ(arena_at<CsetBlock>(r.cset)->count, r.count);
    // The count is stored in the block apart from the bits, so the two could disagree; this
    // recounts the bits themselves.
    EXPECT_EQ(count_bits(r.cset), r.count);
    EXPECT_TRUE(member(r.cset, r.first) && member(r.cset, r.last));
  }
  // 128 is the first code past the set, bit 0 of bits[16], and catches a range filled one too far.
  EXPECT_FALSE(member(sdata.ascii_cset, 128));
}

TEST(StaticData, FilesKeywordsAndStrings) {
  bring_up_test_machine();
  struct FileRow {
    Addr file;
    uint32_t stream, status;
    const char* name;
  };
  for (const FileRow& f : {FileRow{sdata.errout_file, STREAM_ERROUT, FS_WRITE, "&errout"},
                           FileRow{sdata.input_file, STREAM_INPUT, FS_READ, "&input"},
                           FileRow{sdata.output_file, STREAM_OUTPUT, FS_WRITE, "&output"}}) {
    auto* b = arena_at<FileBlock>(f.file);
    EXPECT_EQ(b->kind, TC_FILE);
    EXPECT_EQ(b->stream, f.stream);
    EXPECT_EQ(b->status, f.status);
    EXPECT_EQ(text(b->name), f.name);
  }
  struct KeywordRow {
    Addr block;
    Descriptor value;
    const char* name;
  };
  for (const KeywordRow& k : {KeywordRow{sdata.kw_pos, int_desc(1), "&pos"},
                              KeywordRow{sdata.kw_random, int_desc(0), "&random"},
                              KeywordRow{sdata.kw_subject, sdata.empty_string, "&subject"},
                              KeywordRow{sdata.kw_trace, int_desc(0), "&trace"},
                              KeywordRow{sdata.kw_error, int_desc(0), "&error"}}) {
    auto* b = arena_at<KeywordVarBlock>(k.block);
    EXPECT_EQ(b->kind, TC_KEYWORD_VAR);
    EXPECT_TRUE(b->value == k.value);
    EXPECT_EQ(text(b->name), k.name);
  }
  EXPECT_EQ(text(sdata.lcase_string), "abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(text(sdata.ucase_string), "ABCDEFGHIJKLMNOPQRSTUVWXYZ");
  EXPECT_EQ(text(sdata.blank), " ");
  EXPECT_EQ(text(sdata.open_mode), "r");
  EXPECT_EQ(sdata.empty_string.tag, 0u);
  // null_value and integer_one are addresses of cells that hold a descriptor, so they need a load,
  // while the strings above are descriptors held in sdata itself.
  EXPECT_TRUE(load_desc(sdata.null_value) == null_desc());
  EXPECT_TRUE(load_desc(sdata.integer_one) == int_desc(1));
  EXPECT_GE(sdata.null_value, arena_map::STATIC_BASE);
}

TEST(StaticData, RebuildingUndoesChangesToStaticCells) {
  bring_up_test_machine();
  // 9 differs from the starting value 1, so the check on this cell passes only if init_static_data
  // writes it again.
  arena_at<KeywordVarBlock>(sdata.kw_pos)->value = int_desc(9);
  arena_at<FileBlock>(sdata.output_file)->status = 0;
  init_static_data();
  EXPECT_TRUE(keyword_value(sdata.kw_pos) == int_desc(1));
  EXPECT_EQ(arena_at<FileBlock>(sdata.output_file)->status, FS_WRITE);
}
