/*
 * Turns values into text in two styles built on the same small writers. full_image gives strings
 * and csets whole but lists, tables, sets and records only by size, while outimage goes through
 * DiagnosticImage, which also accepts variables, shows the elements of structures and shortens
 * long contents. Output flows through an ImageSink, with image_escape handling single characters.
 * For variables, held_value finds the current value without changing any data. write_string stands
 * apart and sends the bytes of a string to a stream as they are.
 */
#include "runtime/image.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "interp/errors.h"
#include "runtime/compare.h"
#include "runtime/convert.h"
#include "runtime/real_format.h"
#include "runtime/regions.h"
#include "runtime/static_data.h"

namespace {
// outimage shows at most this many characters of a string or members of a
// cset, and of a long list only this many elements at each end.
constexpr uint32_t SHORT_TEXT = 16;
// Lists of up to 6 elements are therefore shown whole, and shortening begins at 7.
constexpr uint32_t LIST_END_ELEMENTS = 3;
constexpr uint32_t NO_LIMIT = UINT32_MAX;

// Chains of list element blocks longer than the block region can hold are
// damaged; walks stop there.
constexpr uint32_t CHAIN_STEP_MAX = 65536;
// Deeper nesting of variables only arises from damaged data.
constexpr int NESTING_MAX = 64;
// Bounds the mutual recursion of held_value and substring_value, which is separate from the
// nesting of the printed image.
constexpr int HELD_VALUE_DEPTH_MAX = 1000;

// Characters shown as a backslash and a letter.
char letter_escape(uint8_t c) {
  switch (c) {
    case 8: return 'b';
    case 9: return 't';
    case 10: return 'n';
    case 11: return 'v';
    case 12: return 'f';
    case 13: return 'r';
    case 27: return 'e';
    case 127: return 'd';
    // Zero means there is no letter form; image_escape then falls back to octal.
    default: return 0;
  }
}

void put_decimal(ImageSink& sink, int64_t n) {
  // 24 characters are enough for any int64_t, which needs at most 20 with its sign.
  char text[24];
  sink.put(std::string_view(text, static_cast<size_t>(std::to_chars(text, text + sizeof text, n).ptr - text)));
}

// A 32-bit word of a block, read as the signed number it is.
int64_t word_value(uint32_t w) { return static_cast<int32_t>(w); }

void put_real(ImageSink& sink, double x) {
  char text[REAL_TEXT_MAX];
  sink.put(std::string_view(text, format_real(x, text)));
}

// The first `limit` characters of s, escaped for the given quote.
void put_escaped(ImageSink& sink, Descriptor s, uint32_t limit, char quote) {
  // substr cuts the limit down to the length, so NO_LIMIT takes the whole string. The limit counts
  // characters of the value, not the longer escaped output.
  for (char c : string_chars(s).substr(0, limit)) image_escape(sink, static_cast<uint8_t>(c), quote);
}
void put_raw(ImageSink& sink, Descriptor s) { sink.put(string_chars(s)); }

// A string in double quotes, with "..." after the first `limit` characters.
void put_quoted_string(ImageSink& sink, Descriptor s, uint32_t limit) {
  sink.put(STRING_QUOTE);
  put_escaped(sink, s, limit, STRING_QUOTE);
  // A string of exactly 16 characters gets no dots under SHORT_TEXT; one of 17 shows 16 and then
  // the dots.
  if (str_len(s) > limit) sink.put("...");
  sink.put(STRING_QUOTE);
}

// The keyword names of the static csets and standard files, which are known
// by the identity of their blocks.
const char* standard_name(Descriptor d) {
  const Addr b = d.val;
  if (d.tag == TAG_CSET) {
    if (b == sdata.ascii_cset) return "&ascii";
    if (b == sdata.all_cset) return "&cset";
    if (b == sdata.digits_cset) return "&digits";
    if (b == sdata.lcase_cset) return "&lcase";
    if (b == sdata.ucase_cset) return "&ucase";
  } else if (d.tag == TAG_FILE) {
    if (b == sdata.input_file) return "&input";
    if (b == sdata.output_file) return "&output";
    if (b == sdata.errout_file) return "&errout";
  }
  return nullptr;
}

// A cset by name, or its members in apostrophes, "..." after `limit` of them.
void put_cset(ImageSink& sink, Descriptor c, uint32_t limit) {
  if (const char* name = standard_name(c)) return sink.put(name);
  const Addr bits = cset_bits(c.val);
  sink.put(CSET_QUOTE);
  uint32_t shown = 0;
  for (uint32_t ch = 0; ch < 256; ++ch) {
    if (!bits_member(bits, ch)) continue;
    // The test comes when a further member has been found, so a cset with exactly `limit` members
    // ends without dots. With NO_LIMIT it cannot succeed, as there are only 256 candidates.
    if (shown++ == limit) {
      sink.put("...");
      break;
    }
    image_escape(sink, static_cast<uint8_t>(ch), CSET_QUOTE);
  }
  sink.put(CSET_QUOTE);
}

void put_file(ImageSink& sink, Descriptor f) {
  if (const char* name = standard_name(f)) return sink.put(name);
  sink.put("file(");
  put_escaped(sink, arena_at<FileBlock>(f.val)->name, NO_LIMIT, NO_QUOTE);
  sink.put(')');
}

// dynamic_count doubles as a marker: two special values denote record constructors and built-in
// functions, and any other value a procedure.
const char* procedure_kind(const ProcBlock* p) {
  if (p->dynamic_count == DYNAMIC_RECORD) return "record constructor ";
  if (p->dynamic_count == DYNAMIC_BUILTIN) return "function ";
  return "procedure ";
}

// "list(n)" and its kin.
void put_counted(ImageSink& sink, std::string_view kind, int64_t n) {
  sink.put(kind);
  sink.put('(');
  put_decimal(sink, n);
  sink.put(')');
}

const ProcBlock* constructor_of(Descriptor record) {
  return arena_at<ProcBlock>(arena_at<RecordBlock>(record.val)->constructor.val);
}

// --- Values held by variables, for display -------------------------------
//
// outimage runs inside error reports, so it must neither raise nor record an
// error: these lookups answer "no value" where dereferencing would fail.

// The value of table[key] for a key with the given hash.
Descriptor table_lookup(Descriptor table, Descriptor key, int32_t hash) {
  int found = 0;
  // When the key is found, the link leads to its element. Otherwise the table's default value is
  // the answer and nothing is inserted.
  const Addr link = locate_table_key(table, key, hash, &found);
  if (found) return arena_at<TableElemBlock>(load_desc(link).val)->value;
  return arena_at<TableBlock>(table.val)->default_value;
}

std::optional<Descriptor> held_value(Descriptor var, int depth = 0);

// The characters a substring trapped variable stands for, when its base still
// holds a string that contains them.
std::optional<Descriptor> substring_value(const SubstrVarBlock* v, int depth) {
  // The base may itself be a trapped variable; passing depth + 1 ends a chain that leads back to
  // itself.
  const std::optional<Descriptor> base = held_value(v->base, depth + 1);
  if (!base || !is_string(*base) || v->position < 1) return std::nullopt;
  // Position 2 with length 3 needs 2 + 3 - 1 = 4 characters in the base. The sum is made in 64
  // bits so that large words cannot wrap around and pass the test.
  if (uint64_t{v->position} + v->length - 1 > str_len(*base)) return std::nullopt;
  // Positions count from 1, so position 1 is the first character of the base.
  return str_desc(v->length, base->val + v->position - 1);
}

std::optional<Descriptor> held_value(Descriptor var, int depth) {
  // A descriptor that is no variable is its own value, so callers may pass a base or an element
  // without testing it first.
  if (!is_variable(var)) return var;
  if (is_plain_variable(var)) return load_desc(var.val);
  if (depth > HELD_VALUE_DEPTH_MAX) return std::nullopt;
  switch (type_code(var)) {
    case TC_KEYWORD_VAR:
      return arena_at<KeywordVarBlock>(var.val)->value;
    case TC_SUBSTR_VAR:
      return substring_value(arena_at<SubstrVarBlock>(var.val), depth);
    case TC_TABLE_ELEM_VAR: {
      const auto* v = arena_at<TableElemVarBlock>(var.val);
      if (v->kind == TC_TABLE_ELEM) return v->value;  // inserted meanwhile
      return table_lookup(v->table, v->key, v->hash);
    }
    default:
      return std::nullopt;
  }
}

// --- outimage --------------------------------------------------------------

// Calls `each(element)` for the elements of a list in order.
template <class Each>
void for_each_element(Descriptor list, Each each) {
  Descriptor block = arena_at<ListBlock>(list.val)->head;
  for (uint32_t steps = 0; block.tag == TAG_LIST_ELEM && steps < CHAIN_STEP_MAX; ++steps) {
    const auto* e = arena_at<ListElemBlock>(block.val);
    const Addr slots = block.val + offsetof(ListElemBlock, slots);
    // Taking the smaller count keeps the walk from visiting a slot twice. With no slots the loop
    // body does not run, so the remainder below never divides by zero.
    const uint32_t used = std::min(e->used, e->slot_count);
    // The slots form a ring: with first 3, slot_count 4 and used 3, the order is slots 3, 0, 1.
    for (uint32_t k = 0; k < used; ++k) each(load_desc(slots + 8 * ((e->first + k) % e->slot_count)));
    block = e->next;
  }
}

// Writes one diagnostic image by recursion through value(). The argument r is the restriction
// level: it rises by one inside a list or record, and above 0 it reduces inner structures to their
// sizes. nesting_ counts the value() calls in progress and ends recursion that r does not stop,
// such as a variable that refers to itself.
class DiagnosticImage {
 public:
  explicit DiagnosticImage(std::FILE* stream) : sink_(ImageSink::to_stream(stream)) {}

  void value(Descriptor d, int r) {
    // Returning before the increment keeps nesting_ balanced; every other path reaches the
    // decrement below.
    if (nesting_ == NESTING_MAX) return sink_.put("...");
    ++nesting_;
    if (is_string(d))
      put_quoted_string(sink_, d, SHORT_TEXT);
    else if (is_plain_variable(d))
      plain_variable(d, r);
    else if (is_trapped(d))
      trapped_variable(d, r);
    else
      plain_value(d, r);
    --nesting_;
  }

 private:
  void plain_variable(Descriptor d, int r) {
    sink_.put("(variable = ");
    value(load_desc(d.val), r);
    sink_.put(')');
  }

  void plain_value(Descriptor d, int r) {
    const uint32_t code = type_code(d);
    switch (code) {
      case TC_NULL:
        // Inside a list or record a null leaves its place blank, so a list of 1, null and 3
        // appears as [1,,3].
        if (r == 0) sink_.put("&null");
        return;
      case TC_INTEGER: return put_decimal(sink_, int_val(d));
      case TC_REAL: return put_real(sink_, real_of(d));
      case TC_CSET: return put_cset(sink_, d, SHORT_TEXT);
      case TC_FILE: return put_file(sink_, d);
      case TC_PROC: {
        const auto* p = arena_at<ProcBlock>(d.val);
        sink_.put(procedure_kind(p));
        return put_escaped(sink_, p->name, NO_LIMIT, NO_QUOTE);
      }
      case TC_LIST: return list(d, r);
      case TC_TABLE: return put_counted(sink_, "table", word_value(arena_at<TableBlock>(d.val)->size));
      case TC_SET: return put_counted(sink_, "set", word_value(arena_at<SetBlock>(d.val)->size));
      case TC_RECORD: return record(d, r);
      case TC_COEXPR:
        sink_.put("co-expression #");
        return put_decimal(sink_, word_value(arena_at<CoexprBlock>(d.val)->serial));
      case TC_EXTERNAL:
        // Only the low 16 bits of the size are shown, as a signed number, whereas full_image shows
        // the whole word.
        return put_counted(sink_, "external", static_cast<int16_t>(arena_at<ExternalBlock>(d.val)->size & 0xFFFFu));
      default:
        // TYPE_MASK lets codes up to 63 through, so the code is checked before it indexes the name
        // table.
        if (code >= TYPE_CODE_COUNT) system_error("outimage: unknown type");
        return sink_.put(block_name_table[code]);
    }
  }

  // "[1,2,3]"; a long list as its first and last three elements; inside
  // another structure a non-empty list only by its size.
  void list(Descriptor d, int r) {
    const uint32_t n = arena_at<ListBlock>(d.val)->size;
    // This also ends the recursion for a list that contains itself: the inner occurrence appears
    // as list(n). An empty inner list still appears as [].
    if (r > 0 && n > 0) return put_counted(sink_, "list", word_value(n));
    const bool shortened = n > 2 * LIST_END_ELEMENTS;
    sink_.put('[');
    uint32_t i = 0;
    for_each_element(d, [&](Descriptor element) {
      // For the list 1 to 7, indexes 0 to 2 and 4 to 6 are shown and index 3 writes the dots,
      // giving [1,2,3,...,5,6,7]. The subtraction is reached only when n exceeds 6, so it cannot
      // wrap below zero.
      const bool shown = !shortened || i < LIST_END_ELEMENTS || i >= n - LIST_END_ELEMENTS;
      if (shown) {
        if (i > 0) sink_.put(',');
        value(element, r + 1);
      } else if (i == LIST_END_ELEMENTS) {
        sink_.put(",...");
      }
      ++i;
    });
    sink_.put(']');
  }

  void record(Descriptor d, int r) {
    const ProcBlock* constructor = constructor_of(d);
    sink_.put("record ");
    put_escaped(sink_, constructor->name, NO_LIMIT, NO_QUOTE);
    const int32_t fields = constructor->param_count;
    if (fields <= 0) return sink_.put("()");
    // The kind is empty because the name has already been written; a record with two fields ends
    // in "(2)".
    if (r > 0) return put_counted(sink_, "", fields);
    // Never past the record's own block, whatever the constructor claims.
    const uint32_t size = arena_at<RecordBlock>(d.val)->size;
    // The size is compared first because the unsigned subtraction would wrap for a block smaller
    // than its header. 16 bytes beyond the header make 2 fields.
    const uint32_t present = size > sizeof(RecordBlock) ? (size - sizeof(RecordBlock)) / 8 : 0;
    const Addr first = d.val + offsetof(RecordBlock, fields);
    sink_.put('(');
    for (uint32_t i = 0; i < std::min<uint32_t>(static_cast<uint32_t>(fields), present); ++i) {
      if (i > 0) sink_.put(',');
      value(load_desc(first + 8 * i), r + 1);
    }
    sink_.put(')');
  }

  void trapped_variable(Descriptor d, int r) {
    switch (type_code(d)) {
      case TC_SUBSTR_VAR:
        return substring_variable(d, r);
      case TC_KEYWORD_VAR: {
        const auto* k = arena_at<KeywordVarBlock>(d.val);
        put_raw(sink_, k->name);
        sink_.put(" = ");
        return value(k->value, r);
      }
      case TC_TABLE_ELEM_VAR: {
        const auto* v = arena_at<TableElemVarBlock>(d.val);
        // The kind word of the block tells whether it is now a table element; then the value it
        // holds is shown instead of table and key.
        if (v->kind == TC_TABLE_ELEM) return value(v->value, r);
        value(v->table, r);
        sink_.put('[');
        value(v->key, r);
        return sink_.put(']');
      }
      default:
        system_error("outimage: unknown type");
    }
  }

  // `base[position+:length] = "chars"`, or `base[position]` for one character;
  // the characters only while the base still holds them.
  void substring_variable(Descriptor d, int r) {
    const auto* v = arena_at<SubstrVarBlock>(d.val);
    // The subject is recognised by the identity of its keyword block and shown by name, which
    // avoids writing out its value before the brackets.
    const bool on_subject = v->base.tag == TAG_KEYWORD_VAR && v->base.val == sdata.kw_subject;
    if (on_subject) {
      sink_.put("&subject");
    } else if (const std::optional<Descriptor> base = held_value(v->base)) {
      value(*base, r);
    }
    sink_.put('[');
    put_decimal(sink_, word_value(v->position));
    if (v->length != 1) {
      sink_.put("+:");
      put_decimal(sink_, word_value(v->length));
    }
    sink_.put(']');
    // Looked up for the subject as well, since only the text before the bracket differs. Without a
    // value, the image ends at the bracket.
    if (const std::optional<Descriptor> chars = substring_value(v, 0)) {
      sink_.put(" = ");
      put_quoted_string(sink_, *chars, SHORT_TEXT);
    }
  }

  ImageSink sink_;
  int nesting_ = 0;
};
}  // namespace

void image_escape(ImageSink& sink, uint8_t c, char quote) {
  // A backslash is escaped whatever the quote, but a quotation mark only when it is the one
  // enclosing the text: an apostrophe stays plain inside a string and gets a backslash inside a
  // cset.
  if (c == '\\' || ((c == '"' || c == '\'') && c == static_cast<uint8_t>(quote))) {
    sink.put('\\');
    sink.put(c);
  } else if (c >= 32 && c <= 126) {
    sink.put(c);
  } else if (const char letter = letter_escape(c)) {
    sink.put('\\');
    sink.put(static_cast<uint8_t>(letter));
  } else {
    // Exactly three octal digits are written, so a digit that follows in the text cannot be taken
    // for part of the escape. The character 200 becomes \310: 200 >> 6 is 3, 25 & 7 is 1, and 200
    // & 7 is 0.
    const char octal[] = {'\\', static_cast<char>('0' + (c >> 6)), static_cast<char>('0' + ((c >> 3) & 7)),
                          static_cast<char>('0' + (c & 7))};
    sink.put(std::string_view(octal, sizeof octal));
  }
}

void full_image(ImageSink& sink, Descriptor v) {
  if (is_string(v)) return put_quoted_string(sink, v, NO_LIMIT);
  // Variables must be dereferenced by the caller. The test has to precede the switch, since the
  // low bits of a plain variable's tag are a word offset and would be misread as a type code.
  if (is_variable(v)) system_error("image: unknown type.");
  switch (type_code(v)) {
    case TC_NULL: return sink.put("&null");
    case TC_INTEGER: return put_decimal(sink, int_val(v));
    case TC_REAL: return put_real(sink, real_of(v));
    case TC_CSET: return put_cset(sink, v, NO_LIMIT);
    case TC_FILE: return put_file(sink, v);
    case TC_PROC: {
      const auto* p = arena_at<ProcBlock>(v.val);
      sink.put(procedure_kind(p));
      return put_raw(sink, p->name);
    }
    case TC_LIST: return put_counted(sink, "list", word_value(arena_at<ListBlock>(v.val)->size));
    case TC_TABLE: return put_counted(sink, "table", word_value(arena_at<TableBlock>(v.val)->size));
    case TC_SET: return put_counted(sink, "set", word_value(arena_at<SetBlock>(v.val)->size));
    case TC_RECORD: {
      const ProcBlock* constructor = constructor_of(v);
      sink.put("record ");
      // The name goes out unescaped here, unlike in outimage.
      put_raw(sink, constructor->name);
      return put_counted(sink, "", constructor->param_count);
    }
    case TC_COEXPR: {
      const auto* c = arena_at<CoexprBlock>(v.val);
      sink.put("co-expression #");
      put_decimal(sink, word_value(c->serial));
      sink.put(" (");
      put_decimal(sink, word_value(c->result_count));
      return sink.put(')');
    }
    case TC_EXTERNAL: return put_counted(sink, "external", word_value(arena_at<ExternalBlock>(v.val)->size));
    default:
      system_error("image: unknown type.");
  }
}

void outimage(std::FILE* stream, Descriptor d, int restriction) {
  // A new object for each call starts the nesting count at 0. A restriction above 0 treats d as if
  // it already stood inside a structure.
  DiagnosticImage(stream).value(d, restriction);
}

int write_string(std::FILE* stream, Descriptor s) {
  const uint32_t n = str_len(s);
  // An empty string succeeds without touching the arena or looking at the state of the stream.
  if (n == 0) return RC_OK;
  std::fwrite(arena_range(s.val, n), 1, n, stream);
  // ferror reports the stream's error flag, which stays set until cleared, so an earlier failure
  // on the stream also gives RC_IO_ERROR.
  return std::ferror(stream) ? RC_IO_ERROR : RC_OK;
}
