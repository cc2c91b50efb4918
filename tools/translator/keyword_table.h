// Keyword names (&name) and what they compile to: the keyword instruction with
// the keyword's number, except &fail (the fail instruction) and &null (push
// null).
#pragma once

#include <string_view>

enum class KeywordAction { Instruction, Fail, PushNull };

struct KeywordInfo {
  std::string_view name;  // without the "&"
  KeywordAction action;
  int number;             // operand of the keyword instruction; 0 otherwise
};

// The keyword called `name` (no "&"), or nullptr.
const KeywordInfo* find_keyword(std::string_view name);
