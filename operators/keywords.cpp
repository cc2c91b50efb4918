// The keyword routine: the keyword instruction pushes the keyword's number
// and calls it with that number in slot 0, which receives the value. Five
// keywords are variables (their trapped-variable blocks); &collections,
// &features, &regions and &storage are generators.
#include "operators/keywords.h"

#include <cstring>
#include <ctime>
#include <string>

#include "interp/build_variant.h"
#include "interp/errors.h"
#include "interp/interp.h"
#include "interp/source_lines.h"
#include "operators/activators.h"
#include "operators/clock_texts.h"
#include "operators/operators.h"
#include "runtime/error_table.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/static_data.h"

namespace {
enum Keyword : int32_t {
  KW_ASCII = 1,
  KW_TIME_OF_DAY = 2,
  KW_COLLECTIONS = 3,
  KW_CSET = 4,
  KW_CURRENT_COEXPR = 5,
  KW_DATE = 6,
  KW_DATE_LINE = 7,
  KW_DIGITS = 8,
  KW_ERROR = 9,
  KW_ERROR_NUMBER = 10,
  KW_ERROR_TEXT = 11,
  KW_ERROR_VALUE = 12,
  KW_ERROUT = 13,
  KW_FEATURES = 15,
  KW_SOURCE_FILE = 16,
  KW_HOST = 17,
  KW_INPUT = 18,
  KW_LCASE = 19,
  KW_CALL_LEVEL = 20,
  KW_SOURCE_LINE = 21,
  KW_MAIN_COEXPR = 22,
  KW_OUTPUT = 24,
  KW_POS = 25,
  KW_RANDOM = 26,
  KW_REGION_SIZES = 27,
  KW_ACTIVATOR = 28,
  KW_STORAGE_USED = 29,
  KW_SUBJECT = 30,
  KW_ELAPSED_MS = 31,
  KW_TRACE = 32,
  KW_UCASE = 33,
  KW_VERSION = 34,
};

// The feature names, in order; vmrun-dos adds its extension functions
// after the first. The list ends with an empty text.
constexpr int MAX_FEATURES = 9;
struct KeywordTexts {
  Descriptor version;
  Descriptor features[MAX_FEATURES];
};
KeywordTexts texts;

int produce(Addr args, Descriptor d) {
  store_desc(args, d);
  return SIG_RESULT;
}
int produce_integer(Addr args, int64_t i) { return produce(args, int_desc(static_cast<int32_t>(i))); }

// A new string holding `text`, or failure after the storage error.
int produce_copy(Addr args, const char* text, size_t length) {
  const auto n = static_cast<uint32_t>(length);
  if (reserve_string_space(n) == RC_ERROR) {
    run_error(0, nullptr);
    return SIG_FAIL;
  }
  return produce(args, str_desc(n, new_string_from_host(text, n)));
}
// The text of a clock keyword as a new string. The host copy of the text is
// gone before the reservation, which may end the program: nothing that owns
// host memory may be left behind then (a harness goes on running programs).
int produce_clock_text(Addr args, std::string (*text_of)(const std::tm&)) {
  char text[CLOCK_TEXT_MAX];
  size_t n;
  {
    const std::string s = text_of(local_time_now());
    n = s.size() < sizeof text ? s.size() : sizeof text;
    std::memcpy(text, s.data(), n);
  }
  return produce_copy(args, text, n);
}

// Suspends value(0) .. value(count - 2) and returns value(count - 1); each
// value is read when it is produced. A signal other than SIG_RESUME from a
// suspension goes back at once.
template <class Value>
int generate(Addr args, int count, Value value) {
  for (int k = 0; k + 1 < count; ++k) {
    store_desc(args, int_desc(value(k)));
    const int signal = interp(GEN_BUILTIN, args);
    if (signal != SIG_RESUME) return signal;
  }
  return produce(args, int_desc(value(count - 1)));
}

const Region& region(int k) {
  switch (k) {
    case 0: return vm.static_region;
    case 1: return vm.string_region;
    default: return vm.block_region;
  }
}

int collections(Addr args) {
  return generate(args, 4, [](int k) -> int32_t {
    const uint32_t counters[] = {vm.collections_total, vm.collections_static, vm.collections_string,
                                 vm.collections_block};
    return static_cast<int32_t>(counters[k]);
  });
}

int features(Addr args) {
  for (const Descriptor& feature : texts.features) {
    if (str_len(feature) == 0) break;
    store_desc(args, feature);
    const int signal = interp(GEN_BUILTIN, args);
    if (signal != SIG_RESUME) return signal;
  }
  return SIG_FAIL;
}

int error_keyword(Addr args, int32_t number) {
  const int magnitude = vm.error_number < 0 ? -vm.error_number : vm.error_number;
  if (magnitude == 0) return SIG_FAIL;
  switch (number) {
    case KW_ERROR_NUMBER: return produce_integer(args, magnitude);
    case KW_ERROR_TEXT: return produce(args, error_text_of(magnitude));
    default: return vm.error_number > 0 ? produce(args, vm.error_offender) : SIG_FAIL;
  }
}

// The NUL-terminated name of the file of the running code.
int source_file(Addr args) {
  const Addr name = file_of(vm.ipc);
  const Addr limit = name >= vm.icode.code && name < vm.icode.end ? vm.icode.end : name + 0xFFFF;
  Addr end = name;
  while (end < limit && load8(end) != 0) ++end;
  return produce(args, str_desc(end - name, name));
}

int activator(Addr args) {
  const Addr a = top_activator(vm.current_coexpr.val);
  return a == 0 ? SIG_FAIL : produce(args, block_desc(TAG_COEXPR, a));
}

int elapsed_ms(Addr args) {
  const int64_t seconds = static_cast<int64_t>(std::time(nullptr)) - vm.start_time;
  // Kept in 32 bits as a running count would be: it wraps after 24 days.
  return produce(args, int_desc(static_cast<int32_t>(static_cast<uint32_t>(seconds * 1000))));
}

Descriptor keyword_variable(Addr block) { return block_desc(TAG_KEYWORD_VAR, block); }
Descriptor cset(Addr block) { return block_desc(TAG_CSET, block); }
Descriptor file(Addr block) { return block_desc(TAG_FILE, block); }
}  // namespace

void init_keyword_texts() {
  texts = KeywordTexts{};
  texts.version = static_string("Nolt Version 7.0.  January 16, 1988.");
  const char* names[] = {"MS-DOS", extra_feature, "co-expressions", "overflow checking", "environment variables",
                         "error traceback", "string invocation", "fixed regions"};
  int n = 0;
  for (const char* name : names)
    if (name != nullptr) texts.features[n++] = static_string(name);
  texts.features[n] = static_string("");
}

int keyword_routine(int, Addr args) {
  const int32_t number = int_val(load_desc(args));
  switch (number) {
    case KW_ASCII: return produce(args, cset(sdata.ascii_cset));
    case KW_TIME_OF_DAY: return produce_clock_text(args, clock_text);
    case KW_COLLECTIONS: return collections(args);
    case KW_CSET: return produce(args, cset(sdata.all_cset));
    case KW_CURRENT_COEXPR: return produce(args, vm.current_coexpr);
    case KW_DATE: return produce_clock_text(args, date_text);
    case KW_DATE_LINE: return produce_clock_text(args, date_line_text);
    case KW_DIGITS: return produce(args, cset(sdata.digits_cset));
    case KW_ERROR: return produce(args, keyword_variable(sdata.kw_error));
    case KW_ERROR_NUMBER:
    case KW_ERROR_TEXT:
    case KW_ERROR_VALUE: return error_keyword(args, number);
    case KW_ERROUT: return produce(args, file(sdata.errout_file));
    case KW_FEATURES: return features(args);
    case KW_SOURCE_FILE: return source_file(args);
    case KW_HOST: return produce_copy(args, host_text, std::strlen(host_text));
    case KW_INPUT: return produce(args, file(sdata.input_file));
    case KW_LCASE: return produce(args, cset(sdata.lcase_cset));
    case KW_CALL_LEVEL: return produce_integer(args, vm.call_level);
    case KW_SOURCE_LINE: return produce_integer(args, line_of(vm.ipc));
    case KW_MAIN_COEXPR: return produce(args, vm.main_coexpr);
    case KW_OUTPUT: return produce(args, file(sdata.output_file));
    case KW_POS: return produce(args, keyword_variable(sdata.kw_pos));
    case KW_RANDOM: return produce(args, keyword_variable(sdata.kw_random));
    case KW_REGION_SIZES: return generate(args, 3, [](int k) { return static_cast<int32_t>(region(k).size()); });
    case KW_ACTIVATOR: return activator(args);
    case KW_STORAGE_USED: return generate(args, 3, [](int k) { return static_cast<int32_t>(region(k).used()); });
    case KW_SUBJECT: return produce(args, keyword_variable(sdata.kw_subject));
    case KW_ELAPSED_MS: return elapsed_ms(args);
    case KW_TRACE: return produce(args, keyword_variable(sdata.kw_trace));
    case KW_UCASE: return produce(args, cset(sdata.ucase_cset));
    case KW_VERSION: return produce(args, texts.version);
    default: system_error("keyword: unknown keyword type.");
  }
}
