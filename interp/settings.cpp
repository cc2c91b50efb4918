/*
 * Reads the start-up settings from environment variables into vm.settings, the caller's trace
 * value and dump_on_error. An unset or empty numeric variable leaves its target as it was, so
 * defaults must be in place before read_env_settings runs; a malformed or out-of-range one ends
 * start-up through bad_value.
 */
#include "interp/settings.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "interp/errors.h"
#include "runtime/machine_state.h"
#include "runtime/program_end.h"

namespace {
// Builds "MESSAGE: NAME=TEXT" in a 100-character buffer, each part appended
// only as far as room remains, and ends start-up with it.
[[noreturn]] void bad_value(const char* message, const char* name, const char* text) {
  char buffer[100];
  size_t used = 0;
  for (const char* part : {message, ": ", name, "=", text}) {
    size_t n = std::strlen(part);
    // used never exceeds 99, so the subtraction cannot wrap and the closing zero fits: with 90
    // used, a part of 20 characters is cut to 9.
    if (n > sizeof buffer - 1 - used) n = sizeof buffer - 1 - used;
    std::memcpy(buffer + used, part, n);
    used += n;
  }
  buffer[used] = 0;
  startup_error(buffer);
}

bool is_set(const char* name) { return std::getenv(name) != nullptr; }
bool is_set_nonempty(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}
}  // namespace

void env_number(const char* name, int32_t& out, bool negative_allowed) {
  const char* text = std::getenv(name);
  if (!text || !*text) return;
  const char* p = text;
  int sign = 1;
  if (*p == '-') {
    if (!negative_allowed) bad_value("environment variable out of range", name, text);
    sign = -1;
    ++p;
  } else if (*p == '+') {
    ++p;
  }
  // 64 bits keep the limit test itself from overflowing. 2147483648 is refused at its last digit,
  // and so is -2147483648, because the sign is applied only at the end.
  int64_t value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    if (value * 10 + (*p - '0') > 2147483647) bad_value("environment variable out of range", name, text);
    value = value * 10 + (*p - '0');
  }
  if (*p) bad_value("environment variable not numeric", name, text);
  out = static_cast<int32_t>(sign * value);
}

void read_env_settings(int32_t& trace) {
  Settings& s = vm.settings;
  s.unbuffered_errout = is_set("NOERRBUF");
  env_number("TRACE", trace, true);
  env_number("COEXPSIZE", s.coexp_size, false);
  env_number("STRSIZE", s.str_size, false);
  env_number("HEAPSIZE", s.heap_size, false);
  env_number("STATSIZE", s.stat_size, false);
  env_number("STATINCR", s.stat_incr, false);
  env_number("MSTKSIZE", s.mstk_size, false);
  env_number("QLSIZE", s.ql_size, false);
  dump_on_error = is_set_nonempty("NOLTCORE");
}
