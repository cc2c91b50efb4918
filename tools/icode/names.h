// Names the text form uses for numbers of the format: opcode mnemonics (taken
// from the one opcode table) and built-in function names (from the one
// built-in table).
#pragma once

#include <optional>
#include <string_view>

namespace icode {

// "push_str" for OP_PUSH_STR; empty for a number that is no opcode.
std::string_view mnemonic(int opcode);
// The opcode of a mnemonic, also written as the opcode's full name.
std::optional<int> opcode_named(std::string_view name);

inline constexpr int BUILTIN_LIMIT = 76;  // numbers 1..76; 67..76 in vmrun-dos only
// The number of the built-in function called `name` (case matters), or 0.
int builtin_number(std::string_view name);
// The name of built-in function `number`, or empty.
std::string_view builtin_name(int number);

}  // namespace icode
