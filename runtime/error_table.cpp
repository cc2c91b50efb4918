/*
 * Maps run-time error numbers to their messages, either as C strings or as string descriptors in
 * the arena. Both lookups go through index_of, whose result serves error_table and error_texts
 * alike, so the two arrays must stay parallel. init_error_texts has to run before error_text_of
 * can return a message.
 */
#include "runtime/error_table.h"

#include <cstdlib>
#include <cstring>

#include "runtime/static_data.h"

namespace {
struct ErrorEntry {
  int number;
  const char* message;
};

// In table order; the texts are the ones programs see through &errortext.
constexpr ErrorEntry error_table[] = {
    {101, "integer expected"},
    {102, "numeric expected"},
    {103, "string expected"},
    {104, "cset expected"},
    {105, "file expected"},
    {106, "procedure or integer expected"},
    {107, "record expected"},
    {108, "list expected"},
    {109, "string or file expected"},
    {110, "string or list expected"},
    {111, "variable expected"},
    {112, "invalid type to size operation"},
    {113, "invalid type to random operation"},
    {114, "invalid type to subscript operation"},
    {115, "list or table expected"},
    {116, "invalid type to element generator"},
    {117, "missing main procedure"},
    {118, "co-expression expected"},
    {119, "set expected"},
    {120, "cset or set expected"},
    {121, "function not supported"},
    {122, "set or table expected"},
    {201, "division by zero"},
    {202, "remaindering by zero"},
    {203, "integer overflow"},
    {204, "real overflow, underflow, or division by zero"},
    {205, "value out of range"},
    {206, "negative first operand to real exponentiation"},
    {207, "invalid field name"},
    {208, "second and third arguments to map of unequal length"},
    {209, "invalid second argument to open"},
    {210, "non-ascending arguments to detab/entab"},
    {211, "by clause equal to zero"},
    {212, "attempt to read file not open for reading"},
    {213, "attempt to write file not open for writing"},
    {214, "input/output error"},
    {301, "interpreter stack overflow"},
    {302, "C stack overflow"},
    {303, "inadequate space for interpreter stack"},
    {305, "inadequate space in static region"},
    {306, "inadequate space in string region"},
    {307, "inadequate space in block region"},
    {304, "inadequate space in qualifier list"},
    {500, "program malfunction"},
};
// Derived from the table, so a new row also enlarges error_texts and the loops below.
constexpr int ERROR_COUNT = sizeof error_table / sizeof error_table[0];

// Entry i belongs to error_table[i]. Until init_error_texts runs the entries are zero, and a zero
// tag reads as a string of length 0.
Descriptor error_texts[ERROR_COUNT];

// Gives the row of the number's magnitude: both 103 and -103 lead to index 2.
int index_of(int number) {
  int m = std::abs(number);
  // The scan is linear because the rows are not sorted: 304 stands after 307, so a binary search
  // could miss it.
  for (int i = 0; i < ERROR_COUNT; ++i)
    if (error_table[i].number == m) return i;
  // Both callers test for a negative index before they touch an array.
  return -1;
}
}  // namespace

const char* error_message(int number) {
  int i = index_of(number);
  return i < 0 ? nullptr : error_table[i].message;
}

Descriptor error_text_of(int number) {
  int i = index_of(number);
  return i < 0 ? sdata.empty_string : error_texts[i];
}

void init_error_texts() {
  for (int i = 0; i < ERROR_COUNT; ++i) error_texts[i] = static_string(error_table[i].message);
}
