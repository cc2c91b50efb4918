// The texts of &clock, &date and &dateline for chosen times: leading zeros,
// the 12-hour clock around midnight and noon, the names.
#include <gtest/gtest.h>

#include <ctime>

#include "operators/clock_texts.h"

namespace {
// Takes calendar numbers and shifts them to what std::tm holds: 1988 and month 1 become tm_year 88
// and tm_mon 0. The weekday counts from 0 for Sunday and is stored as given, so the caller must
// pass one that fits the date.
std::tm at(int year, int month, int day, int weekday, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_wday = weekday;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

TEST(ClockTexts, ClockAndDateHaveFixedWidths) {
  EXPECT_EQ(clock_text(at(1988, 1, 2, 6, 0, 0, 7)), "00:00:07");
  EXPECT_EQ(clock_text(at(1988, 1, 2, 6, 23, 59, 59)), "23:59:59");
  EXPECT_EQ(date_text(at(1988, 3, 5, 6, 12, 0, 0)), "1988/03/05");
  EXPECT_EQ(date_text(at(2024, 12, 31, 2, 12, 0, 0)), "2024/12/31");
  // A year before 1000 makes tm_year negative (987 gives -913) and must still fill four digits.
  EXPECT_EQ(date_text(at(987, 1, 1, 0, 0, 0, 0)), "0987/01/01");
}

// Hour 0 reads 12 am, hour 12 reads 12 pm and hour 13 reads 1 pm. Day and hour have no leading
// zero, but minutes do, as in 1:05.
TEST(ClockTexts, DateLineUsesATwelveHourClock) {
  struct Case {
    std::tm time;
    const char* text;
  } cases[] = {
      {at(1988, 1, 2, 6, 0, 5, 0), "Saturday, January 2, 1988  12:05 am"},
      {at(1988, 1, 2, 6, 0, 30, 0), "Saturday, January 2, 1988  12:30 am"},
      {at(1988, 1, 2, 6, 11, 59, 0), "Saturday, January 2, 1988  11:59 am"},
      {at(1988, 1, 2, 6, 12, 30, 0), "Saturday, January 2, 1988  12:30 pm"},
      {at(1988, 1, 2, 6, 13, 5, 0), "Saturday, January 2, 1988  1:05 pm"},
      {at(1988, 1, 2, 6, 23, 0, 0), "Saturday, January 2, 1988  11:00 pm"},
      {at(1988, 1, 3, 0, 1, 0, 0), "Sunday, January 3, 1988  1:00 am"},
      {at(2000, 12, 25, 1, 9, 9, 0), "Monday, December 25, 2000  9:09 am"},
  };
  for (const Case& c : cases) EXPECT_EQ(date_line_text(c.time), c.text);
}
}  // namespace
