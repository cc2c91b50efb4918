// Expressions, descriptors, block attributes and instruction operands of the
// text form.
#include <charconv>
#include <cmath>
#include <cstring>

#include "interp/opcodes.h"
#include "runtime/descriptor.h"
#include "tools/icode/names.h"
#include "tools/icode/text_parser.h"

namespace icode {

namespace {
struct NamedConstant {
  const char* name;
  uint32_t value;
};
// Tag names usable in any expression. term() searches this table before it refuses reserved words,
// since these names are reserved too.
constexpr NamedConstant named_constants[] = {
    {"TAG_NULL", TAG_NULL},         {"TAG_INTEGER", TAG_INTEGER},
    {"TAG_REAL", TAG_REAL},         {"TAG_CSET", TAG_CSET},
    {"TAG_FILE", TAG_FILE},         {"TAG_PROC", TAG_PROC},
    {"TAG_LIST", TAG_LIST},         {"TAG_TABLE", TAG_TABLE},
    {"TAG_RECORD", TAG_RECORD},     {"TAG_TABLE_ELEM", TAG_TABLE_ELEM},
    {"TAG_LIST_ELEM", TAG_LIST_ELEM}, {"TAG_SET", TAG_SET},
    {"TAG_SET_ELEM", TAG_SET_ELEM}, {"TAG_REFRESH", TAG_REFRESH},
    {"TAG_COEXPR", TAG_COEXPR},     {"TAG_EXTERNAL", TAG_EXTERNAL},
    {"TAG_SUBSTR_VAR", TAG_SUBSTR_VAR}, {"TAG_KEYWORD_VAR", TAG_KEYWORD_VAR},
    {"TAG_TABLE_ELEM_VAR", TAG_TABLE_ELEM_VAR}, {"TAG_VAR", TAG_VAR},
};

// Adds a signed sub-expression into a running sum. For a - (b - 4), the inner part has constant -4
// and label b; with sign -1 it adds 4 and gives b the sign -1, so the sum is a - b + 4.
void add_terms(Expr& into, const Expr& e, int sign) {
  into.constant += sign * e.constant;
  for (Expr::Term t : e.labels) into.labels.push_back({t.label, sign * t.sign});
}
}  // namespace

Expr TextParser::term() {
  const Token& t = peek();
  if (t.kind == Token::Kind::Int) {
    // Tokens hold unsigned 64-bit values but constants are signed. The sign is applied later, so
    // even the lowest int64 value cannot be spelled with a leading minus.
    if (t.number > static_cast<uint64_t>(INT64_MAX)) fail("number too large");
    return Expr(static_cast<int64_t>(next().number));
  }
  if (accept('(')) {
    Expr e = expr();
    expect(')');
    return e;
  }
  if (t.kind == Token::Kind::Ident && t.text[0] != '.') {
    for (const NamedConstant& c : named_constants)
      if (t.text == c.name) {
        next();
        return Expr(c.value);
      }
    if (is_reserved_word(t.text)) fail("'" + t.text + "' cannot stand here");
    // Any other name is taken as a label, which need not be bound yet, so code can refer forward.
    return Expr::at(b_.label(next().text));
  }
  fail(t.kind == Token::Kind::End ? "expected a value at the end of the line" : "expected a value, not '" + t.text + "'");
}

Expr TextParser::expr() {
  Expr e;
  // A sign is allowed only at the start of an expression or parenthesis: 2 + (-3) parses, 2 + -3
  // does not. The comma expression consumes an optional plus and yields 1 either way.
  int sign = accept('-') ? -1 : (accept('+'), 1);
  add_terms(e, term(), sign);
  while (at_punct('+') || at_punct('-')) {
    sign = next().text == "+" ? 1 : -1;
    add_terms(e, term(), sign);
  }
  return e;
}

int64_t TextParser::constant_expr(const char* what) {
  Expr e = expr();
  if (!e.is_constant()) fail(std::string("expected a number for ") + what);
  return e.constant;
}

// Parses a tag and value pair. name_context decides whether a quoted text goes through name_desc
// or string_desc; the other forms ignore it.
DescExpr TextParser::desc(bool name_context) {
  const Token& t = peek();
  if (t.kind == Token::Kind::String) {
    std::string s = next().text;
    return name_context ? b_.name_desc(s) : b_.string_desc(s);
  }
  if (t.kind == Token::Kind::Ident) {
    const std::string w = t.text;
    if (w == "null") {
      next();
      return {Expr(TAG_NULL), Expr(0)};
    }
    if (w == "str" || w == "desc") {
      next();
      expect('(');
      DescExpr d;
      d.tag = expr();
      expect(',');
      d.val = expr();
      expect(')');
      return d;
    }
    if (w == "proc") {
      next();
      expect('(');
      DescExpr d{Expr(TAG_PROC), expr()};
      expect(')');
      return d;
    }
    if (w == "builtin") {
      next();
      expect('(');
      int64_t k;
      if (peek().kind == Token::Kind::Ident) {
        std::string name = next().text;
        k = builtin_number(name);
        // Zero is the lookup's answer for an unknown name.
        if (!k) fail("no built-in function is called '" + name + "'");
      } else {
        k = constant_expr("a built-in number");
      }
      expect(')');
      // Built-ins are told apart by a negated number in place of an address: builtin(3) gives the
      // value -3.
      return {Expr(TAG_PROC), Expr(-k)};
    }
  }
  // Whatever matched no form above is an integer, so 5 becomes TAG_INTEGER with 5. Reserved words
  // such as raw also get here and fail in term().
  return {Expr(TAG_INTEGER), expr()};
}

std::optional<DescExpr> TextParser::name_override() {
  if (!accept('=')) return std::nullopt;
  return desc(true);
}

uint64_t TextParser::real_bits() {
  // The bits form takes the pattern as it stands, for values a decimal spelling cannot express,
  // such as a particular NaN. bits 0x3ff0000000000000 is 1.0.
  if (at_word("bits")) {
    next();
    if (peek().kind != Token::Kind::Int) fail("expected the 64 bits of a real as a number");
    return next().number;
  }
  bool negative = accept('-');
  double v;
  if (at_word("inf") || at_word("nan")) {
    v = next().text == "inf" ? HUGE_VAL : std::nan("");
  } else if (peek().kind == Token::Kind::Int && peek().text.size() > 1 && (peek().text[1] | 0x20) == 'x') {
    v = static_cast<double>(next().number);
  } else if (peek().kind == Token::Kind::Int || peek().kind == Token::Kind::Real) {
    // Read from the spelling, since the number field of a real holds only the digits before the
    // point: 2 for 2.5. A value too large for a double, such as 1e999, fails here as well.
    const std::string& s = next().text;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    if (r.ec != std::errc() || r.ptr != s.data() + s.size()) fail("malformed real number '" + s + "'");
  } else {
    fail("expected a real number");
  }
  if (negative) v = -v;
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  return bits;
}

// Reads key = value pairs until a token that is not a name; the caller's expect_end then reports
// leftovers. Values need no separator, because an expression stops at the next name. If a key is
// repeated, the last value wins.
void TextParser::attributes(BlockOverrides& set, std::optional<DescExpr>& name, bool record) {
  while (peek().kind == Token::Kind::Ident) {
    std::string key = next().text;
    expect('=');
    if (key == "name") {
      name = desc(true);
      continue;
    }
    // static_count is spelled number for a record and statics for a procedure, and each refuses
    // the other's word.
    std::optional<Expr>* field = key == "kind"           ? &set.kind
                                 : key == "size"         ? &set.size
                                 : key == "entry"        ? &set.entry
                                 : key == "params"       ? &set.param_count
                                 : key == "dynamics"     ? &set.dynamic_count
                                 : key == "first_static" ? &set.first_static
                                 : key == (record ? "number" : "statics") ? &set.static_count
                                                                          : nullptr;
    if (!field) fail("unknown attribute '" + key + "'");
    *field = expr();
  }
}

// The result is the zero-based place in declaration order. If a name was declared twice, the first
// one is found.
int TextParser::scope_index(const std::vector<std::string>& names, const std::string& name, const char* what) {
  if (!scope_) fail(std::string("no procedure is open, so '") + name + "' names no " + what);
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name) return static_cast<int>(i);
  fail(std::string("the procedure has no ") + what + " '" + name + "'");
}

void TextParser::n_operand(int opcode) {
  // Variable, global and field names count only when they are the whole operand. In x + 1, x is
  // read as a label even if a local has that name.
  const bool lone_name = (peek().kind == Token::Kind::Ident || peek().kind == Token::Kind::String) &&
                         tokens_[pos_ + 1].kind == Token::Kind::End && peek().text[0] != '.';
  // Reserved words go to the expression parser, so a tag constant keeps its meaning even where a
  // variable could stand.
  if (!lone_name || (peek().kind == Token::Kind::Ident && is_reserved_word(peek().text))) {
    b_.operand(expr(), line_);
    return;
  }
  const bool quoted = peek().kind == Token::Kind::String;
  std::string name = peek().text;
  switch (opcode) {
    case OP_GLOBAL_VAR: next(); b_.operand(b_.global_operand(name), line_); return;
    case OP_FIELD_REF: next(); b_.operand(Expr::field_number(name), line_); return;
    case OP_LOCAL_VAR: next(); b_.operand(Expr(scope_index(scope_->locals, name, "local")), line_); return;
    case OP_ARG_VAR: next(); b_.operand(Expr(scope_index(scope_->params, name, "parameter")), line_); return;
    case OP_STATIC_VAR:
      next();
      // Statics are numbered across procedures: if this one starts at 5, its second static has
      // index 1 and the operand is 6.
      b_.operand(Expr(int64_t{scope_->first_static} + scope_index(scope_->statics, name, "static")), line_);
      return;
    default:
      if (quoted) fail("a quoted name cannot stand here");
      // The name has not been consumed yet, so expr() can still read it as a label.
      b_.operand(expr(), line_);
  }
}

void TextParser::rel_operand(int opcode) {
  // raw writes the number unchanged through operand(), bypassing the relative form used below.
  if (at_word("raw")) {
    next();
    b_.operand(expr(), line_);
    return;
  }
  const Token& t = peek();
  bool number = t.kind == Token::Kind::Int || t.kind == Token::Kind::Real || at_punct('-') || at_word("inf") || at_word("nan") || at_word("bits");
  // A number after this opcode stands for a literal: real_literal supplies a label for its value,
  // and the operand points there. A leading minus counts as a number, so -label is refused here.
  if (opcode == OP_PUSH_REAL && number) {
    b_.rel_operand(Expr::at(b_.real_literal(real_bits())), line_);
    return;
  }
  if (opcode == OP_PUSH_CSET && t.kind == Token::Kind::Cset) {
    b_.rel_operand(Expr::at(b_.cset_literal(cset_of(next().text))), line_);
    return;
  }
  Expr target = expr();
  // A bare number would be ambiguous between an address and a distance, so it has to be marked
  // with raw.
  if (target.labels.empty()) fail("a relative operand needs a label (write raw N for a plain number)");
  b_.rel_operand(target, line_);
}

// A quoted text is shorthand for two operands, the tag and value of its descriptor, in the same
// order as the spelled-out pair.
void TextParser::string_operand() {
  if (peek().kind == Token::Kind::String) {
    DescExpr d = b_.string_desc(next().text);
    b_.operand(d.tag, line_);
    b_.operand(d.val, line_);
    return;
  }
  b_.operand(expr(), line_);
  expect(',');
  b_.operand(expr(), line_);
}

}  // namespace icode
