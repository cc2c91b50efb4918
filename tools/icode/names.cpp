/*
 * Translates opcode and built-in numbers to names and back. Mnemonics are derived from opcode_info
 * once, on first use, while the built-in names form a constant array indexed by number, with a
 * blank entry 0. Lookups by name scan these tables in number order.
 */
#include "tools/icode/names.h"

#include <array>
#include <iterator>
#include <string>

#include "interp/opcodes.h"

namespace icode {

namespace {

struct MnemonicTable {
  std::array<std::string, OPCODE_LIMIT> names;
  MnemonicTable() {
    for (int op = 0; op < OPCODE_LIMIT; ++op) {
      const OpcodeInfo* info = opcode_info(op);
      // Unassigned numbers keep an empty name, which is what mnemonic returns for them.
      if (!info) continue;
      std::string n = info->name + 3;  // past "OP_"
      for (char& c : n) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      names[op] = n;
    }
  }
};
const MnemonicTable& mnemonics() {
  // Lives until the program ends, so the views that mnemonic hands out stay valid.
  static const MnemonicTable table;
  return table;
}

constexpr std::string_view builtin_names[BUILTIN_LIMIT + 1] = {
    "",
#define BUILTIN(number, name, param_count) #name,
#define DOS_BUILTIN(number, name, param_count) #name,
#include "functions/builtins.def"
};

constexpr int builtin_numbers[] = {
    0,
#define BUILTIN(number, name, param_count) number,
#define DOS_BUILTIN(number, name, param_count) number,
#include "functions/builtins.def"
};
// builtin_names is indexed by number, so the entries of builtins.def must run 1, 2, 3 and so on
// without gaps; a misplaced one would shift names onto wrong functions. The static_assert stops
// the build instead.
constexpr bool numbered_in_order() {
  for (int i = 0; i <= BUILTIN_LIMIT; ++i)
    if (builtin_numbers[i] != i) return false;
  return true;
}
static_assert(std::size(builtin_numbers) == BUILTIN_LIMIT + 1 && numbered_in_order());

}  // namespace

std::string_view mnemonic(int opcode) {
  return opcode >= 0 && opcode < OPCODE_LIMIT ? std::string_view(mnemonics().names[opcode]) : std::string_view();
}

std::optional<int> opcode_named(std::string_view name) {
  for (int op = 1; op < OPCODE_LIMIT; ++op) {
    const OpcodeInfo* info = opcode_info(op);
    // Without the `info` test, an empty name would match the first unassigned number.
    if (info && (name == mnemonics().names[op] || name == info->name)) return op;
  }
  return std::nullopt;
}

int builtin_number(std::string_view name) {
  for (int k = 1; k <= BUILTIN_LIMIT; ++k)
    if (builtin_names[k] == name) return k;
  return 0;
}

std::string_view builtin_name(int number) {
  return number >= 1 && number <= BUILTIN_LIMIT ? builtin_names[number] : std::string_view();
}

}  // namespace icode
