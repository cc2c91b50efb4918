/*
 * Turns the text form into file bytes one line at a time: each line is tokenized, a statement is
 * picked by its first word, and the result goes to the shared ProgramBuilder. Labels are held back
 * until something is emitted, so that they land after alignment padding, and a proc line is held
 * back until its local and static lines have been read. The parser's finish must therefore run
 * after the last line to write out what is still held. A parse error drops the rest of its line
 * only, so one run can report errors from several lines.
 */
#include "tools/icode/text_assembler.h"

#include <bit>

#include "interp/opcodes.h"
#include "tools/icode/names.h"
#include "tools/icode/text_parser.h"

namespace icode {

AssembleResult assemble_text(std::string_view text) {
  ProgramBuilder builder;
  TextParser parser(builder);
  int number = 0;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    parser.line(text.substr(start, end - start), ++number);
    start = end + 1;
  }
  parser.finish();
  AssembleResult r;
  // The builder finishes only after a parse without errors. Its diagnostics are copied afterwards,
  // so that errors added while finishing are kept and the bytes dropped.
  if (builder.diagnostics().empty()) r.bytes = builder.finish();
  r.diagnostics = builder.diagnostics();
  if (!r.ok()) r.bytes.clear();
  return r;
}

// Unwinds to line() or finish(), the two places that catch Failure, so code after a failed check
// never runs.
void TextParser::fail(const std::string& message) {
  b_.diagnostics().error(line_, message);
  throw Failure{};
}

bool TextParser::accept(char c) {
  if (!at_punct(c)) return false;
  next();
  return true;
}

void TextParser::expect(char c) {
  if (!accept(c)) fail(std::string("expected '") + c + "'" + (peek().kind == Token::Kind::End ? " at the end of the line" : " before '" + peek().text + "'"));
}

void TextParser::expect_end() {
  if (peek().kind != Token::Kind::End) fail("unexpected '" + peek().text + "'");
}

// The lexer gives directives the same kind as names, so a leading dot has to be refused here.
// Reserved words do pass.
std::string TextParser::identifier(const char* what) {
  if (peek().kind != Token::Kind::Ident || peek().text[0] == '.') fail(std::string("expected ") + what);
  return next().text;
}

std::string TextParser::name_or_string(const char* what) {
  if (peek().kind == Token::Kind::String) return next().text;
  return identifier(what);
}

// Files that size are far beyond what the interpreter loads; the limit keeps a
// few short lines from asking for gigabytes.
constexpr int64_t MAX_FILE_SIZE = 16 << 20;

// The negative test matters to .zero, whose count is later cast to size_t, where -1 would become a
// huge length.
void TextParser::require_room(int64_t bytes) {
  if (bytes < 0 || static_cast<int64_t>(b_.image().image_size()) + bytes > MAX_FILE_SIZE)
    fail("the file would exceed " + std::to_string(MAX_FILE_SIZE) + " bytes");
}

void TextParser::line(std::string_view text, int number) {
  line_ = number;
  std::string error;
  // A failed tokenize leaves the list without its End token, so it must not be parsed.
  if (!tokenize(text, tokens_, error)) {
    b_.diagnostics().error(line_, error);
    return;
  }
  pos_ = 0;
  try {
    // Reading the token at pos_ + 1 stays in range because an Ident is never the closing End
    // token.
    while (peek().kind == Token::Kind::Ident && tokens_[pos_ + 1].kind == Token::Kind::Punct &&
           tokens_[pos_ + 1].text == ":" && peek().text[0] != '.') {
      // A label ends the declarations of a held proc. The proc is written first, so that this
      // label goes to what follows the block and not to the block itself.
      flush_proc();
      pending_labels_.push_back({next().text, line_});
      next();
    }
    // Blank and comment lines never reach statement(), so they may stand between a proc line and
    // its declarations without closing it.
    if (peek().kind != Token::Kind::End) statement();
    require_room(0);
  } catch (const Failure&) {
  }
}

void TextParser::finish() {
  line_ = 0;
  try {
    flush_proc();
    bind_pending(area_);
  } catch (const Failure&) {
  }
}

// Each label carries the line it was written on, which can be well before the line that binds it.
void TextParser::bind_pending(Area area) {
  for (const PendingLabel& l : pending_labels_) b_.define_label(l.name, area, l.line);
  pending_labels_.clear();
}

// Aligning has to come before binding. With an alignment of 4 and the area at offset 6, the labels
// get 8, where the block starts, and not 6.
void TextParser::emit_block_start() {
  b_.image().align(area_, b_.block_alignment());
  bind_pending(area_);
}

void TextParser::require_code(const char* what) {
  if (area_ != Area::code) fail(std::string(what) + " belongs in the code section");
}

void TextParser::statement() {
  const std::string word = peek().text;
  if (peek().kind != Token::Kind::Ident) fail("expected a statement, not '" + word + "'");
  if (pending_proc_ && (word == "local" || word == "static")) {
    next();
    declaration(word == "local" ? pending_proc_->locals : pending_proc_->statics);
    return;
  }
  // Every statement other than a declaration closes the held proc, so its block precedes whatever
  // this statement emits.
  flush_proc();
  if (word[0] == '.') {
    next();
    directive(word);
  } else if (word == "proc") {
    next();
    proc_statement();
  } else if (word == "record") {
    next();
    record_statement();
  } else if (word == "end") {
    next();
    expect_end();
    end_scope();
  } else if (word == "local" || word == "static") {
    fail("'" + word + "' declarations come right after the proc line");
  } else if (word == "global") {
    next();
    std::string name = name_or_string("a global name");
    std::optional<DescExpr> value;
    if (peek().kind != Token::Kind::End) value = desc(false);
    expect_end();
    b_.add_global(name, value, line_);
  } else if (word == "field") {
    next();
    b_.field_number(name_or_string("a field name"));
    expect_end();
  } else if (std::optional<int> op = opcode_named(word)) {
    next();
    instruction(*op);
  } else {
    fail("unknown instruction or statement '" + word + "'");
  }
}

void TextParser::directive(const std::string& d) {
  if (d == ".section") {
    std::string name = identifier("an area name");
    std::optional<Area> a = area_named(name);
    if (!a) fail("unknown section '" + name + "'");
    expect_end();
    // Labels still waiting belong to the end of the old section, so they are bound before area_
    // changes.
    bind_pending(area_);
    end_scope();
    area_ = *a;
    if (area_ != Area::code) b_.mark_explicit(area_);
  } else if (d == ".file") {
    require_code("'.file'");
    if (peek().kind == Token::Kind::String) {
      std::string name = next().text;
      expect_end();
      b_.source_file(name, line_);
    } else {
      Expr e = expr();
      expect_end();
      b_.source_file(e, line_);
    }
  } else if (d == ".line") {
    require_code("'.line'");
    Expr e = expr();
    expect_end();
    b_.source_line(e, line_);
  } else if (d == ".version" || d == ".trace" || d == ".header" || d == ".truncate" || d == ".blockalign") {
    header_directive(d);
  } else {
    data_directive(d);
  }
}

void TextParser::header_directive(const std::string& d) {
  if (d == ".version") {
    if (peek().kind != Token::Kind::String) fail("expected the version text in quotes");
    std::string v = next().text;
    if (v.size() > VERSION_SIZE) fail("a version text has at most 64 bytes");
    b_.image().set_version(v);
  } else if (d == ".trace") {
    b_.image().override_header(1, static_cast<int32_t>(constant_expr("the initial trace")));
  } else if (d == ".header") {
    std::string field = identifier("a header field name");
    int word = -1;
    for (int i = 0; i < HEADER_WORD_COUNT; ++i)
      if (HEADER_FIELD_NAMES[i] == field) word = i;
    if (word < 0) fail("unknown header field '" + field + "'");
    int64_t v = constant_expr("a header value");
    // Signed and unsigned spellings of a 32-bit word are both accepted: -1 and 0xffffffff give the
    // same stored value.
    if (v < INT32_MIN || v > UINT32_MAX) fail("header value out of range");
    b_.image().override_header(word, static_cast<int32_t>(static_cast<uint32_t>(v)));
  } else if (d == ".truncate") {
    int64_t v = constant_expr("a file size");
    if (v < 0 || v > MAX_FILE_SIZE) fail("file size out of range");
    b_.image().set_file_size(static_cast<uint32_t>(v));
  } else if (d == ".blockalign") {
    int64_t v = constant_expr("an alignment");
    // A power of two shares no bit with the number below it: 16 & 15 is 0, while 12 & 11 is 8 and
    // is refused.
    if (v < 1 || v > 4096 || (v & (v - 1))) fail("the alignment must be a power of two up to 4096");
    b_.set_block_alignment(static_cast<uint32_t>(v));
  }
  expect_end();
}

void TextParser::data_directive(const std::string& d) {
  ImageBuilder& img = b_.image();
  if (d == ".byte" || d == ".half" || d == ".word") {
    // Binding before the loop puts the label on the first value of the list, not on a later one.
    bind_pending(area_);
    int width = d == ".byte" ? 1 : d == ".half" ? 2 : 4;
    do img.put(area_, width, expr(), line_);
    while (accept(','));
  } else if (d == ".zero") {
    int64_t n = constant_expr("a byte count");
    // The room is checked before the zeros are added, since the check at the end of line() would
    // come after the memory had been claimed.
    require_room(n);
    bind_pending(area_);
    img.put_zeros(area_, static_cast<size_t>(n));
  } else if (d == ".align") {
    int64_t n = constant_expr("an alignment");
    if (n < 1 || n > 4096) fail("alignment out of range");
    img.align(area_, static_cast<uint32_t>(n));
    bind_pending(area_);
  } else if (d == ".ascii" || d == ".asciz") {
    if (peek().kind != Token::Kind::String) fail("expected a quoted text");
    std::string s = next().text;
    // The terminator becomes part of the string and so of its size: .asciz "ab" emits three bytes.
    if (d == ".asciz") s += '\0';
    bind_pending(area_);
    img.put_bytes(area_, s.data(), s.size());
  } else if (d == ".desc") {
    DescExpr v = desc(false);
    bind_pending(area_);
    img.put_desc(area_, v, line_);
  } else if (d == ".real") {
    uint64_t bits = real_bits();
    emit_block_start();
    b_.put_real_block(area_, bits, line_);
  } else if (d == ".cset") {
    if (peek().kind != Token::Kind::Cset) fail("expected a cset in single quotes");
    CsetBits bits = cset_of(next().text);
    // The member count defaults to the number of set bits; "count = N" after the cset replaces it
    // in the block.
    int count = 0;
    for (uint8_t byte : bits) count += std::popcount(byte);
    Expr n(count);
    if (at_word("count")) {
      next();
      expect('=');
      n = expr();
    }
    emit_block_start();
    b_.put_cset_block(area_, bits, n, line_);
  } else {
    fail("unknown directive '" + d + "'");
  }
  expect_end();
}

// Appends to the list of the held proc, so several local or static lines add up in the order
// written.
void TextParser::declaration(std::vector<NameSpec>& into) {
  do {
    NameSpec n{identifier("a variable name"), std::nullopt};
    n.name = name_override();
    into.push_back(n);
  } while (accept(','));
  expect_end();
}

void TextParser::proc_statement() {
  require_code("a procedure");
  end_scope();
  ProcSpec p;
  p.line = line_;
  p.symbol = identifier("the procedure's name");
  // Missing parentheses and an empty pair both give no parameters; the second accept consumes the
  // closing one.
  if (accept('(') && !accept(')')) {
    do {
      // Reaching another parameter after one marked with [] means the collecting one was not last.
      if (p.collecting) fail("only the last parameter can collect the extra arguments");
      NameSpec n{identifier("a parameter name"), std::nullopt};
      if (accept('[')) {
        expect(']');
        p.collecting = true;
      }
      n.name = name_override();
      p.params.push_back(n);
    } while (accept(','));
    expect(')');
  }
  attributes(p.set, p.name, false);
  expect_end();
  // The block is written only once its declarations are read, so a duplicate is checked now, while
  // the proc line is still the current one. A label that was merely referred to earlier is not yet
  // bound and passes.
  if (b_.has_label(p.symbol) && b_.image().bound(b_.label(p.symbol))) fail("label '" + p.symbol + "' is defined twice");
  pending_proc_ = p;
}

// Writes the held proc and opens its scope, through which operands find variables by name. It does
// nothing when no proc is held, so callers need not check.
void TextParser::flush_proc() {
  if (!pending_proc_) return;
  ProcSpec p = std::move(*pending_proc_);
  // Cleared before anything is emitted, so a failure below cannot make a later flush write the
  // same proc again.
  pending_proc_.reset();
  emit_block_start();
  Scope s;
  for (const NameSpec& n : p.params) s.params.push_back(n.symbol);
  for (const NameSpec& n : p.locals) s.locals.push_back(n.symbol);
  for (const NameSpec& n : p.statics) s.statics.push_back(n.symbol);
  s.first_static = b_.add_proc(p);
  scope_ = s;
}

void TextParser::end_scope() {
  flush_proc();
  scope_.reset();
}

// A record has no declaration lines, so its block is written at once. The whole line is parsed
// first, and a syntax error leaves nothing emitted.
void TextParser::record_statement() {
  require_code("a record constructor");
  end_scope();
  RecordSpec r;
  r.line = line_;
  r.symbol = identifier("the record's name");
  if (accept('(') && !accept(')')) {
    do {
      NameSpec n{name_or_string("a field name"), std::nullopt};
      n.name = name_override();
      r.fields.push_back(n);
    } while (accept(','));
    expect(')');
  }
  attributes(r.set, r.name, true);
  expect_end();
  emit_block_start();
  b_.add_record(r);
}

// Instructions are not aligned, so labels bind directly at the opcode. The opcode must be one that
// opcode_info knows, because the result is used unchecked.
void TextParser::instruction(int opcode) {
  require_code("an instruction");
  const OpcodeInfo* info = opcode_info(opcode);
  bind_pending(area_);
  // The opcode goes out before its operands are parsed. A bad operand leaves half an instruction
  // behind, which does no harm since an error discards all the bytes.
  b_.op(opcode);
  switch (info->operands) {
    case Operands::NONE: break;
    case Operands::N: n_operand(opcode); break;
    case Operands::REL: rel_operand(opcode); break;
    case Operands::LEN_OFF: string_operand(); break;
    case Operands::ABS: b_.operand(expr(), line_); break;
    case Operands::LEN_ABS:
      b_.operand(expr(), line_);
      expect(',');
      b_.operand(expr(), line_);
      break;
  }
  expect_end();
}

}  // namespace icode
