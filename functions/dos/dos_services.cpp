/*
 * Emulates a small set of DOS calls on a register set: the high byte of AX picks the function, and
 * results go back into the same registers. Keyboard and screen functions go through the console
 * routines, while date and time come from the host clock. Any other function or interrupt number
 * leaves the registers as they were.
 */
#include "functions/dos/dos_services.h"

#include <ctime>
#include <string>

#include "functions/dos/console.h"
#include "functions/dos/real_memory.h"

namespace {
constexpr uint8_t DOS_INTERRUPT = 0x21;
constexpr uint8_t VERSION_MAJOR = 3, VERSION_MINOR = 30;
constexpr uint32_t SEGMENT_BYTES = 65536;

uint8_t low(uint16_t r) { return static_cast<uint8_t>(r); }
uint8_t high(uint16_t r) { return static_cast<uint8_t>(r >> 8); }
uint16_t word(uint8_t high_byte, uint8_t low_byte) { return static_cast<uint16_t>(high_byte << 8 | low_byte); }
// Keeps the high byte, so a function that returns its result in AL leaves AH alone.
void set_low(uint16_t* r, uint8_t v) { *r = word(high(*r), v); }

void write_byte(uint8_t c) { console_write(reinterpret_cast<const char*>(&c), 1); }

// The text at DS:DX up to the first "$", which ends it; at most one segment
// is read, the offset wrapping within it.
void write_dollar_text(const RegisterSet& r) {
  std::string text;
  for (uint32_t i = 0; i < SEGMENT_BYTES; ++i) {
    // The cast wraps the offset: after 0xFFFF comes 0 in the same segment.
    const uint8_t c = load8(linear_address(r.ds, static_cast<uint16_t>(r.dx + i)));
    if (c == '$') break;
    text.push_back(static_cast<char>(c));
  }
  console_write(text.data(), text.size());
}

struct Clock {
  std::tm local;
  int hundredths;
};

Clock clock_now() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  Clock c{};
  const std::time_t seconds = now.tv_sec;
  localtime_r(&seconds, &c.local);
  // Ten million nanoseconds make one hundredth, so the result stays within 0 to 99.
  c.hundredths = static_cast<int>(now.tv_nsec / 10000000);
  return c;
}

void get_date(RegisterSet* r) {
  const std::tm t = clock_now().local;
  // tm_year counts from 1900 and tm_mon from 0, while the registers carry the full year and months
  // from 1.
  r->cx = static_cast<uint16_t>(t.tm_year + 1900);
  r->dx = word(static_cast<uint8_t>(t.tm_mon + 1), static_cast<uint8_t>(t.tm_mday));
  set_low(&r->ax, static_cast<uint8_t>(t.tm_wday));
}

void get_time(RegisterSet* r) {
  const Clock c = clock_now();
  r->cx = word(static_cast<uint8_t>(c.local.tm_hour), static_cast<uint8_t>(c.local.tm_min));
  r->dx = word(static_cast<uint8_t>(c.local.tm_sec), static_cast<uint8_t>(c.hundredths));
}

void dos_function(RegisterSet* r) {
  const uint8_t dl = low(r->dx);
  switch (high(r->ax)) {
    case 0x01: set_low(&r->ax, console_read_key(true)); break;
    case 0x02:
      write_byte(dl);
      set_low(&r->ax, dl);
      break;
    case 0x06:
      if (dl == 0xFF) {
        // The check comes first because console_read_key would wait; with no key ready AL becomes
        // 0.
        set_low(&r->ax, console_key_waiting() ? console_read_key(false) : 0);
      } else {
        write_byte(dl);
        set_low(&r->ax, dl);
      }
      break;
    case 0x07:
    case 0x08: set_low(&r->ax, console_read_key(false)); break;
    case 0x09:
      write_dollar_text(*r);
      set_low(&r->ax, '$');
      break;
    case 0x0B: set_low(&r->ax, console_key_waiting() ? 0xFF : 0); break;
    case 0x2A: get_date(r); break;
    case 0x2C: get_time(r); break;
    case 0x30:
      // The minor number goes in the high byte: 3 and 30 give AX = 0x1E03.
      r->ax = word(VERSION_MINOR, VERSION_MAJOR);
      r->bx = 0;
      r->cx = 0;
      break;
    default: break;
  }
}
}  // namespace

void issue_interrupt(uint8_t number, RegisterSet* regs) {
  if (number == DOS_INTERRUPT) dos_function(regs);
}
