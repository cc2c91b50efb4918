// Tokens of one line of the text form. A '#' outside quotes starts a comment
// that runs to the end of the line.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace icode {

struct Token {
  enum class Kind : uint8_t {
    Ident,      // name, mnemonic or keyword; also .directive
    Int,        // decimal or 0x hex, without sign
    Real,       // digits with a fraction or an exponent
    String,     // "..." (text holds the decoded bytes)
    Cset,       // '...'
    Punct,      // one of , ( ) = + - : [ ]
    End,
  };
  Kind kind = Kind::End;
  std::string text;  // identifier, punctuation, the number's spelling, or decoded bytes
  uint64_t number = 0;
};

// Splits `line` into tokens, ending with an End token. On a lexical error
// returns false with a message in `error`.
bool tokenize(std::string_view line, std::vector<Token>& out, std::string& error);

// Whether `s` can be written as an identifier of the text form.
bool is_identifier(std::string_view s);
// Words that never name a label or variable.
bool is_reserved_word(std::string_view s);

}  // namespace icode
