/*
 * Converts between built-in function names and numbers, using tables expanded at compile time from
 * the one list in builtins.def.
 */
#include "tools/translator/builtin_names.h"

#include <iterator>

namespace {

// The names in number order, from the one list of built-in functions.
constexpr std::string_view names[BUILTIN_COUNT] = {
#define BUILTIN(number, name, param_count) #name,
#define DOS_BUILTIN(number, name, param_count) #name,
#include "functions/builtins.def"
};

constexpr int standard_numbers[] = {
#define BUILTIN(number, name, param_count) number,
#include "functions/builtins.def"
};
constexpr int all_numbers[] = {
#define BUILTIN(number, name, param_count) number,
#define DOS_BUILTIN(number, name, param_count) number,
#include "functions/builtins.def"
};
// Stops the build when the list and the counts in the header disagree.
static_assert(std::size(standard_numbers) == BUILTIN_STANDARD_COUNT && std::size(all_numbers) == BUILTIN_COUNT &&
                  all_numbers[BUILTIN_COUNT - 1] == BUILTIN_COUNT,
              "the standard functions are numbered 1 to 66, the extension functions 67 to 76");

}  // namespace

// Entry i holds the name of number i + 1, which leaves 0 free to mean that no built-in has this
// name.
int builtin_number(std::string_view name) {
  for (int i = 0; i < BUILTIN_COUNT; ++i)
    if (names[i] == name) return i + 1;
  return 0;
}

// Numbers outside 1 to BUILTIN_COUNT give an empty view instead of reading past the table.
std::string_view builtin_name(int number) {
  return number >= 1 && number <= BUILTIN_COUNT ? names[number - 1] : std::string_view();
}
