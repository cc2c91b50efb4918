/*
 * Formats every text through one bounded helper from a std::tm the caller passes in; only
 * local_time_now reads the clock, so one reading can serve all three texts.
 */
#include "operators/clock_texts.h"

#include <cstdio>

namespace {
const char* const day_names[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
const char* const month_names[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

// The name at `index`, or "?" for a field outside its range.
template <size_t N>
const char* name_at(const char* const (&names)[N], int index) {
  return index >= 0 && static_cast<size_t>(index) < N ? names[index] : "?";
}

template <class... Fields>
std::string format(const char* pattern, Fields... fields) {
  char text[CLOCK_TEXT_MAX];
  const int n = std::snprintf(text, sizeof text, pattern, fields...);
  // snprintf returns the untruncated length, so 96 or more is cut to the 95 characters stored; a
  // negative return gives an empty string.
  return std::string(text, n < 0 ? 0 : static_cast<size_t>(n) < sizeof text ? n : sizeof text - 1);
}
}  // namespace

std::string clock_text(const std::tm& t) { return format("%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec); }

std::string date_text(const std::tm& t) {
  // tm_year counts from 1900 and tm_mon from 0: 88 and 0 print as 1988/01.
  return format("%04d/%02d/%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
}

std::string date_line_text(const std::tm& t) {
  int hour = t.tm_hour;
  // Chosen before the hour is reduced: 15 gives pm, then 3; 0 becomes 12 am and 12 stays 12 pm.
  const char* suffix = hour >= 12 ? "pm" : "am";
  if (hour > 12) hour -= 12;
  if (hour == 0) hour = 12;
  return format("%s, %s %d, %d  %d:%02d %s", name_at(day_names, t.tm_wday), name_at(month_names, t.tm_mon),
                t.tm_mday, t.tm_year + 1900, hour, t.tm_min, suffix);
}

std::tm local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}
