/*
 * Turns source text into tokens in two passes. The first skips blanks and comments, scans one
 * token at a time and marks those that come first on their line; bad text is reported and scanning
 * goes on, so one run can report several errors. The second pass uses those marks to insert the
 * semicolons that line ends imply. The token list ends with an end-of-file token.
 */
#include "tools/translator/lexer.h"

#include <cstdio>

#include "tools/translator/keyword_table.h"
#include "tools/translator/literal_escapes.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ident_start(char c) { return is_letter(c) || c == '_'; }
bool is_ident_char(char c) { return is_ident_start(c) || is_digit(c); }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

struct SymbolSpelling {
  TokenKind kind;
  std::string_view spelling;
};

// One row for each entry of NOLT_SYMBOL_TOKENS. The order does not affect which spelling wins,
// since scan_symbol looks for the longest.
constexpr SymbolSpelling symbol_spellings[] = {
#define NOLT_TABLE_ENTRY(name, spelling) {TokenKind::name, spelling},
    NOLT_SYMBOL_TOKENS(NOLT_TABLE_ENTRY)
#undef NOLT_TABLE_ENTRY
};

class Lexer {
 public:
  Lexer(std::string_view source, uint32_t file_index, const std::string& file_name,
        Diagnostics& diagnostics)
      : src_(source), file_index_(file_index), file_name_(file_name), diags_(diagnostics) {}

  std::vector<Token> run() {
    for (;;) {
      skip_blanks_and_comments();
      Token token;
      token.pos = here();
      // The mark is taken after blanks are skipped, because newline() sets it there, and is
      // cleared at once so that only one token per line gets it.
      token.first_on_line = at_line_start_;
      at_line_start_ = false;
      if (at_end()) {
        token.kind = TokenKind::EndOfFile;
        tokens_.push_back(std::move(token));
        return std::move(tokens_);
      }
      if (scan_token(token)) tokens_.push_back(std::move(token));
    }
  }

 private:
  bool at_end() const { return pos_ >= src_.size(); }
  // Past the end this gives a zero character, which is no letter, digit or blank, so the scanning
  // loops stop there without a bounds check of their own.
  char peek(size_t ahead = 0) const {
    return pos_ + ahead < src_.size() ? src_[pos_ + ahead] : '\0';
  }
  // Columns count bytes from 1: with the line starting at 10 and pos_ at 12, the column is 3. A
  // tab counts as one.
  SourcePos here() const { return {file_index_, line_, static_cast<uint32_t>(pos_ - line_start_ + 1)}; }
  void error(const SourcePos& pos, std::string message) {
    diags_.error(file_name_, pos.line, std::move(message));
  }

  void newline() {
    ++pos_;
    ++line_;
    line_start_ = pos_;
    at_line_start_ = true;
  }

  void skip_blanks_and_comments() {
    while (!at_end()) {
      char c = src_[pos_];
      if (c == '\n') {
        newline();
      } else if (is_blank(c)) {
        ++pos_;
      } else if (c == '#') {
        while (!at_end() && src_[pos_] != '\n') ++pos_;
      } else {
        return;
      }
    }
  }

  // Scans one token at a non-blank character; false when the text was not a
  // token (an error was reported and the text skipped).
  bool scan_token(Token& token) {
    char c = peek();
    if (is_ident_start(c)) {
      scan_word(token);
      return true;
    }
    // Tested before the symbols, so ".5" is a number while a "." without a digit after it is left
    // to scan_symbol.
    if (is_digit(c) || (c == '.' && is_digit(peek(1)))) {
      scan_number(token);
      return true;
    }
    if (c == '"' || c == '\'') {
      scan_quoted(token, c);
      return true;
    }
    // A failed scan_keyword leaves pos_ and the token untouched, so "&" can still be read as a
    // symbol.
    if (c == '&' && scan_keyword(token)) return true;
    if (scan_symbol(token)) return true;
    char buffer[32];
    unsigned char u = static_cast<unsigned char>(c);
    if (u >= 32 && u < 127)
      std::snprintf(buffer, sizeof buffer, "invalid character \"%c\"", c);
    else
      std::snprintf(buffer, sizeof buffer, "invalid character (code %u)", u);
    error(token.pos, buffer);
    // Stepping over the character is what keeps the scan moving after an error.
    ++pos_;
    return false;
  }

  void scan_word(Token& token) {
    size_t start = pos_;
    while (is_ident_char(peek())) ++pos_;
    token.text = std::string(src_.substr(start, pos_ - start));
    TokenKind word = reserved_word(token.text);
    // reserved_word answers EndOfFile for a word that is not reserved.
    token.kind = word == TokenKind::EndOfFile ? TokenKind::Identifier : word;
  }

  // &name is a keyword when name is a keyword name; otherwise the "&" is
  // conjunction and the name a token of its own.
  bool scan_keyword(Token& token) {
    size_t end = pos_ + 1;
    while (end < src_.size() && is_ident_char(src_[end])) ++end;
    // The first test also covers "&" as the last character, where reading the next one would be
    // out of range.
    if (end == pos_ + 1 || !is_ident_start(src_[pos_ + 1])) return false;
    std::string_view name = src_.substr(pos_ + 1, end - pos_ - 1);
    if (!find_keyword(name)) return false;
    token.kind = TokenKind::Keyword;
    token.text = std::string(name);
    pos_ = end;
    return true;
  }

  // The longest operator at this point, where "op:=" for an augmentable
  // binary operator counts as one token.
  bool scan_symbol(Token& token) {
    std::string_view rest = src_.substr(pos_);
    size_t best_length = 0;
    for (const SymbolSpelling& s : symbol_spellings) {
      if (s.spelling.size() > best_length && rest.substr(0, s.spelling.size()) == s.spelling) {
        best_length = s.spelling.size();
        token.kind = s.kind;
      }
    }
    // Relies on Conjunction being the last binary operator in the enum that can be augmented; one
    // placed after it would not be tried.
    for (int i = 0; i <= static_cast<int>(BinaryOp::Conjunction); ++i) {
      BinaryOp op = static_cast<BinaryOp>(i);
      if (!is_augmentable(op)) continue;
      std::string_view s = binary_info(op).spelling;
      // The 2 is for ":=". A two-character operator followed by it has length 4 and so beats its
      // own plain match of 2.
      if (s.size() + 2 > best_length && rest.substr(0, s.size()) == s &&
          rest.substr(s.size(), 2) == ":=") {
        best_length = s.size() + 2;
        token.kind = TokenKind::AugAssign;
        token.aug_op = op;
      }
    }
    pos_ += best_length;
    // With no match pos_ has not moved, and scan_token reports the character as invalid.
    return best_length > 0;
  }

  // Digits with an optional fraction and exponent, or a radix literal; the
  // value comes from the runtime's number syntax.
  void scan_number(Token& token) {
    size_t start = pos_;
    while (is_digit(peek())) ++pos_;
    // A radix literal such as 16rFF takes letters and digits alike; whether they suit the radix is
    // left to parse_number. An underscore ends it and makes the number malformed below.
    if ((peek() == 'r' || peek() == 'R') && pos_ > start) {
      ++pos_;
      while (is_ident_char(peek()) && peek() != '_') ++pos_;
    } else {
      if (peek() == '.') {
        ++pos_;
        while (is_digit(peek())) ++pos_;
      }
      // The "e" counts as an exponent only when a digit follows, directly or after a sign. In "1e"
      // or "1e+" it is left for the malformed check.
      bool exponent = (peek() == 'e' || peek() == 'E') &&
                      (is_digit(peek(1)) || ((peek(1) == '+' || peek(1) == '-') && is_digit(peek(2))));
      if (exponent) {
        // Skips the "e" and the sign or first digit after it.
        pos_ += 2;
        while (is_digit(peek())) ++pos_;
      }
    }
    bool malformed = false;
    // Takes in the rest of the word, so "12abc" gives one error instead of a number followed by an
    // identifier.
    while (is_ident_char(peek())) {
      malformed = true;
      ++pos_;
    }
    token.text = std::string(src_.substr(start, pos_ - start));
    // Set before the value is checked, so a malformed number still reaches the parser as a literal
    // and causes no second error for a missing operand.
    token.kind = TokenKind::IntLiteral;
    std::optional<NumericValue> value = malformed ? std::nullopt : parse_number(token.text);
    if (!value) {
      error(token.pos, "malformed number \"" + token.text + "\"");
      return;
    }
    token.number = *value;
    if (!value->is_integer) token.kind = TokenKind::RealLiteral;
  }

  // A string or cset literal. A line ending in "_" inside the literal goes on
  // with the next line, whose leading blanks are dropped.
  void scan_quoted(Token& token, char quote) {
    token.kind = quote == '"' ? TokenKind::StringLiteral : TokenKind::CsetLiteral;
    ++pos_;
    for (;;) {
      if (at_end() || peek() == '\n') {
        // The line end is not consumed, so the next skip counts it as usual, and the token is kept
        // with the text read so far.
        error(token.pos, quote == '"' ? "unclosed string literal" : "unclosed cset literal");
        return;
      }
      char c = src_[pos_];
      if (c == quote) {
        ++pos_;
        return;
      }
      if (c == '_' && continues_on_next_line()) {
        while (peek() != '\n') ++pos_;
        newline();
        // newline() has just set the mark, but the token after this literal does not start a line;
        // left set, it could bring in a semicolon after the literal.
        at_line_start_ = false;
        while (peek() == ' ' || peek() == '\t') ++pos_;
        continue;
      }
      if (c == '\\') {
        if (pos_ + 1 >= src_.size() || src_[pos_ + 1] == '\n') {
          ++pos_;
          continue;  // reported as unclosed on the next round
        }
        std::string_view rest = src_.substr(pos_ + 1, 3);
        // Cutting at the line end keeps an escape from reaching into the next line; without a line
        // end, find gives npos and all of the up to three characters stay.
        rest = rest.substr(0, rest.find('\n'));
        EscapeResult e = decode_escape(rest);
        token.text += static_cast<char>(e.value);
        // The 1 is for the backslash; e.length covers the characters decoded after it.
        pos_ += 1 + e.length;
        continue;
      }
      token.text += c;
      ++pos_;
    }
  }

  // At a "_": whether only a carriage return stands between it and the line end.
  bool continues_on_next_line() const {
    size_t p = pos_ + 1;
    if (p < src_.size() && src_[p] == '\r') ++p;
    return p < src_.size() && src_[p] == '\n';
  }

  std::string_view src_;
  uint32_t file_index_;
  const std::string& file_name_;
  Diagnostics& diags_;
  std::vector<Token> tokens_;
  size_t pos_ = 0;
  size_t line_start_ = 0;
  uint32_t line_ = 1;
  bool at_line_start_ = true;
};

// A semicolon goes between two tokens only if the second starts a line, the first can end an
// expression and the second can begin one. So "x" and "y" on separate lines become x ; y, while a
// line ending in an operator that needs a right operand runs on.
std::vector<Token> insert_semicolons(std::vector<Token> raw) {
  std::vector<Token> out;
  out.reserve(raw.size() + raw.size() / 4);
  for (Token& token : raw) {
    if (token.first_on_line && !out.empty() && token_ends_expression(out.back().kind) &&
        token_begins_expression(token.kind)) {
      Token semicolon;
      semicolon.kind = TokenKind::Semicolon;
      // Placed at the token before it, so a message about the semicolon names the line that ended,
      // not the next one.
      semicolon.pos = out.back().pos;
      semicolon.inserted = true;
      out.push_back(std::move(semicolon));
    }
    out.push_back(std::move(token));
  }
  return out;
}

}  // namespace

std::vector<Token> lex_source(std::string_view source, uint32_t file_index,
                              const std::string& file_name, Diagnostics& diagnostics) {
  return insert_semicolons(Lexer(source, file_index, file_name, diagnostics).run());
}
