/*
 * Splits one line into tokens for the parser by looking at the first character of each piece.
 * Numbers go through a helper that also checks range and spelling, and quoted texts are decoded on
 * the way, so later stages see plain bytes. A successful run ends with an End token, which the
 * parser relies on to stay inside the list.
 */
#include "tools/icode/text_lexer.h"

#include "tools/icode/text_escapes.h"

namespace icode {

namespace {
bool ident_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool ident_char(char c) { return ident_start(c) || (c >= '0' && c <= '9'); }
bool digit(char c) { return c >= '0' && c <= '9'; }
bool hex_digit(char c) { return digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Reads a number at `i`; returns false on overflow or a malformed spelling.
bool lex_number(std::string_view s, size_t& i, Token& t, std::string& error) {
  size_t start = i;
  if (s.substr(i, 2) == "0x" || s.substr(i, 2) == "0X") {
    i += 2;
    size_t first = i;
    uint64_t v = 0;
    while (i < s.size() && hex_digit(s[i])) {
      // If any of the top four bits is set, another digit would push it out. Sixteen digits fit,
      // and leading zeros cost nothing.
      if (v >> 60) {
        error = "number too large";
        return false;
      }
      char c = s[i++];
      v = v * 16 + static_cast<uint64_t>(digit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    if (i == first) {
      error = "0x needs hex digits";
      return false;
    }
    t = {Token::Kind::Int, std::string(s.substr(start, i - start)), v};
  } else {
    uint64_t v = 0;
    bool big = false;
    while (i < s.size() && digit(s[i])) {
      uint64_t d = static_cast<uint64_t>(s[i++] - '0');
      // Only noted here, because a fraction or exponent may still follow. 99999999999999999999 is
      // refused, but with .0 after it the token is a real, and reals are read from their spelling.
      if (v > (UINT64_MAX - d) / 10) big = true;
      v = v * 10 + d;
    }
    bool real = false;
    if (i + 1 < s.size() && s[i] == '.' && digit(s[i + 1])) {
      real = true;
      for (++i; i < s.size() && digit(s[i]);) ++i;
    }
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
      // Looks ahead with j so that i moves only when digits really follow. In "1e" the e stays
      // unread and is reported as a malformed number below.
      size_t j = i + 1;
      if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
      if (j < s.size() && digit(s[j])) {
        real = true;
        for (i = j; i < s.size() && digit(s[i]);) ++i;
      }
    }
    if (big && !real) {
      error = "number too large";
      return false;
    }
    t = {real ? Token::Kind::Real : Token::Kind::Int, std::string(s.substr(start, i - start)), v};
  }
  // Stops "12ab" from splitting into a number and a name.
  if (i < s.size() && ident_char(s[i])) {
    error = "malformed number '" + std::string(s.substr(start, i + 1 - start)) + "'";
    return false;
  }
  return true;
}
}  // namespace

bool is_identifier(std::string_view s) {
  if (s.empty() || !ident_start(s[0])) return false;
  for (char c : s)
    if (!ident_char(c)) return false;
  return true;
}

// The whole TAG_ prefix is reserved, not just the known tags, so a misspelled tag is an error and
// not a new label.
bool is_reserved_word(std::string_view w) {
  for (const char* r : {"null", "str", "proc", "builtin", "desc", "raw", "bits", "inf", "nan"})
    if (w == r) return true;
  return w.substr(0, 4) == "TAG_";
}

bool tokenize(std::string_view s, std::vector<Token>& out, std::string& error) {
  out.clear();
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    // Lines are split at '\n' alone, so the carriage return of a CRLF ending arrives here and is
    // skipped.
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
    } else if (c == '#') {
      break;
    } else if (ident_start(c) || (c == '.' && i + 1 < s.size() && ident_start(s[i + 1]))) {
      size_t start = i++;
      while (i < s.size() && ident_char(s[i])) ++i;
      out.push_back({Token::Kind::Ident, std::string(s.substr(start, i - start)), 0});
    } else if (digit(c)) {
      Token t;
      if (!lex_number(s, i, t, error)) return false;
      out.push_back(t);
    } else if (c == '"' || c == '\'') {
      // A backslash skips the character after it, so an escaped quote does not end the text. A
      // backslash just before the end carries j past the size, which counts as unterminated.
      size_t j = i + 1;
      while (j < s.size() && s[j] != c) j += s[j] == '\\' ? 2 : 1;
      if (j >= s.size()) {
        error = "unterminated quoted text";
        return false;
      }
      std::optional<std::string> body = unescape(s.substr(i + 1, j - i - 1), error);
      if (!body) return false;
      out.push_back({c == '"' ? Token::Kind::String : Token::Kind::Cset, *body, 0});
      i = j + 1;
    } else if (std::string_view(",()=+-:[]").find(c) != std::string_view::npos) {
      out.push_back({Token::Kind::Punct, std::string(1, c), 0});
      ++i;
    } else {
      // Quoted with escapes so that a control character shows up readably in the message.
      error = "unexpected character " + quote_bytes(std::string_view(&s[i], 1), '\'');
      return false;
    }
  }
  out.push_back({Token::Kind::End, "", 0});
  return true;
}

}  // namespace icode
