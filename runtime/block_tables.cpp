#include "runtime/blocks.h"

const int32_t block_size_table[TYPE_CODE_COUNT] = {
    -1,   // null
    -1,   // integer
    -1,   // unassigned
    12,   // real
    40,   // cset
    20,   // file
    0,    // procedure
    24,   // list
    312,  // table
    0,    // record
    32,   // table element
    0,    // list element
    20,   // substring trapped variable
    -1,   // keyword trapped variable
    32,   // table element trapped variable
    304,  // set
    24,   // set element
    0,    // refresh block
    -1,   // co-expression
    0,    // external block
};

const int32_t first_desc_table[TYPE_CODE_COUNT] = {
    -1, -1, -1, 0, 0, 12, 28, 8, 8, 8, 8, 20, 12, -1, 8, 8, 8, 56, -1, 0,
};

const char* const block_name_table[TYPE_CODE_COUNT] = {
    "illegal object",
    "illegal object",
    "illegal object",
    "real number",
    "cset",
    "file",
    "procedure",
    "list",
    "table",
    "record",
    "table element",
    "list element",
    "substring trapped variable",
    "keyword trapped variable",
    "table element trapped variable",
    "set",
    "set elememt",
    "refresh block",
    "co-expression",
    "external block",
};
