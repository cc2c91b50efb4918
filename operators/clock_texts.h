// The texts of the clock keywords, formatted from a broken-down local time.
// Formats are fixed and never depend on the locale.
#pragma once

#include <cstddef>
#include <ctime>
#include <string>

// No clock text is longer than this.
inline constexpr size_t CLOCK_TEXT_MAX = 96;

// "hh:mm:ss", 24-hour clock (8 characters).
std::string clock_text(const std::tm& t);
// "yyyy/mm/dd" (10 characters).
std::string date_text(const std::tm& t);
// "Saturday, January 2, 1988  12:05 am": day and month names, the day of the
// month, the year, then two blanks and the hour on a 12-hour clock.
std::string date_line_text(const std::tm& t);

// The local time now.
std::tm local_time_now();
