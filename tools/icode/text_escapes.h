// Quoted texts of the text form: "..." for strings, '...' for csets, with the
// escapes \n \t \r \0 \\ \" \' and \xHH (two hex digits); any other byte
// below 32 or above 126 is written as \xHH.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace icode {

// The bytes of `text` quoted with `quote`.
std::string quote_bytes(std::string_view bytes, char quote = '"');

// Decodes the body of a quoted text (without the quotes). On a bad escape
// returns nullopt and describes the problem in `error`.
std::optional<std::string> unescape(std::string_view body, std::string& error);

}  // namespace icode
