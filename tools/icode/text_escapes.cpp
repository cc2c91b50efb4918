/*
 * Converts between raw bytes and the quoted spelling used in the text form. quote_bytes writes
 * printable ASCII and unescape reads it back to the same bytes once the outer quotes are removed.
 */
#include "tools/icode/text_escapes.h"

namespace icode {

namespace {
constexpr char HEX[] = "0123456789abcdef";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::string quote_bytes(std::string_view bytes, char quote) {
  std::string out(1, quote);
  for (char ch : bytes) {
    // Without the cast, a byte above 127 could be negative and c >> 4 would index outside HEX.
    // Byte 200 gives 12 and 8, written \xc8.
    auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      // A digit may follow directly, because unescape takes just one character after the backslash
      // and has no octal form.
      case 0: out += "\\0"; break;
      default:
        // Only the quote in use is escaped; the other kind stays bare.
        if (c == static_cast<unsigned char>(quote)) {
          out += '\\';
          out += quote;
        } else if (c < 32 || c > 126) {
          out += "\\x";
          out += HEX[c >> 4];
          out += HEX[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += quote;
  return out;
}

std::optional<std::string> unescape(std::string_view body, std::string& error) {
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    char c = body[i];
    if (c != '\\') {
      out += c;
      continue;
    }
    if (++i == body.size()) {
      error = "unfinished escape at the end of a quoted text";
      return std::nullopt;
    }
    switch (body[i]) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      case '\\': out += '\\'; break;
      case '"': out += '"'; break;
      case '\'': out += '\''; break;
      case 'x': {
        // A missing digit counts as -1, like a bad one, so a short body fails without being read
        // past its end.
        int hi = i + 1 < body.size() ? hex_value(body[i + 1]) : -1;
        int lo = i + 2 < body.size() ? hex_value(body[i + 2]) : -1;
        if (hi < 0 || lo < 0) {
          error = "\\x needs two hex digits";
          return std::nullopt;
        }
        out += static_cast<char>(hi * 16 + lo);
        // Leaves i on the second digit, and the loop's own step moves past it. \x41 gives 4 * 16 +
        // 1 = 65.
        i += 2;
        break;
      }
      default:
        error = std::string("unknown escape \\") + body[i];
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace icode
