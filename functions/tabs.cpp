// detab and entab: replace tabs by blanks, and runs of blanks by tabs, under
// a list of tab stops.
//
// Both write their output straight into the free space of the string region
// and take it over as their result only at the end, by moving the region's
// free pointer; when nothing had to change they return the argument itself.
//
// Columns count from 1. The stops are the integer arguments after the string,
// strictly ascending; after the last one they continue at the spacing of the
// last two (a single stop t: spacing t - 1; none: every 8 columns from 1).
// Columns and stops are kept in 64-bit arithmetic, so that long lines and
// large stops can never wrap around.
#include <algorithm>
#include <cstdint>

#include "functions/builtins.h"
#include "functions/function_support.h"
#include "runtime/machine_state.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"

namespace {
constexpr uint8_t BACKSPACE = 8, TAB = 9, NEWLINE = 10, RETURN = 13, BLANK = ' ';

// The stop arguments (integers, in slots 2 .. count) and the regular
// spacing that takes over from `last`.
struct TabStops {
  Addr args = 0;
  int count = 0;
  int64_t last = 1;
  int64_t spacing = 8;

  int64_t next_after(int64_t col) const {
    if (col >= last) return col - (col - last) % spacing + spacing;
    for (int k = 2; k <= count; ++k) {
      const int64_t stop = int_val(slot(args, k));
      if (stop > col) return stop;
    }
    // Only reached without stops, when backspaces took the column below 1:
    // the regular stops continue to the left of column 1.
    const int64_t behind = ((col - last) % spacing + spacing) % spacing;
    return col - behind + spacing;
  }
};

// Converts the stop arguments (storing the integers back into their slots)
// and checks that they ascend. With `ratio`, also estimates how much longer
// than the string the expansion can make it. False after a raised error.
bool read_tab_stops(int count, Addr args, TabStops* stops, float* ratio) {
  stops->args = args;
  stops->count = count;
  for (int k = 2; k <= count; ++k) {
    int32_t stop = 0;
    if (!integer_of_slot(args, k, &stop)) return false;
    set_slot(args, k, int_desc(stop));
    stops->spacing = int64_t{stop} - stops->last;
    if (stops->spacing <= 0) {
      raise_on_slot(210, args, k);
      return false;
    }
    if (ratio) *ratio = std::max(*ratio, static_cast<float>(stop) / static_cast<float>(k));
    stops->last = stop;
  }
  if (stops->last > 1) {
    stops->last -= stops->spacing;
    if (ratio) *ratio = std::max(*ratio, static_cast<float>(stops->spacing) / 2.0f);
  }
  return true;
}

// Writes at the free end of the string region, beyond any reservation if need
// be, until the bytes are taken over or abandoned.
class FreeSpaceWriter {
 public:
  FreeSpaceWriter() : start_(vm.string_region.free), pos_(start_), end_(vm.string_region.end) {
    arena_unpoison(start_, end_ - start_);
  }
  bool put(uint8_t c) {
    if (pos_ >= end_) return false;
    store8(pos_++, c);
    return true;
  }
  Descriptor take_over() {
    vm.string_region.free = pos_;
    arena_poison(pos_, end_ - pos_);
    return str_desc(pos_ - start_, start_);
  }
  void abandon() { arena_poison(start_, end_ - start_); }

 private:
  Addr start_, pos_, end_;
};

// Reserves `estimate` bytes for the output. False after a raised error.
bool reserve_output(uint64_t estimate) {
  const auto bytes = static_cast<uint32_t>(std::min<uint64_t>(estimate, UINT32_MAX));
  if (reserve_string_space(bytes) == RC_ERROR) {
    raise_recorded();
    return false;
  }
  if (vm.string_region.available() < bytes) system_error("string allocation botch");
  return true;
}

// The column after character c at column col, for characters other than
// tabs and blanks.
int64_t column_after(uint8_t c, int64_t col) {
  if (c == BACKSPACE) return col - 1;
  if (c == NEWLINE || c == RETURN) return 1;
  if (c >= 32 && c <= 126) return col + 1;
  return col;
}

// The result: the written bytes when something changed or s is a converted
// value (whose characters live in a conversion buffer), else s itself.
int finish(Addr args, FreeSpaceWriter& out, bool changed, bool converted) {
  if (changed || converted) return result(args, out.take_over());
  out.abandon();
  return result(args, slot(args, 1));
}

// Converts s (slot 1) and the stops. False after a raised error.
bool read_arguments(int count, Addr args, Addr buffer, bool* converted, TabStops* stops, float* ratio) {
  if (count < 1) {
    const Descriptor null_value = null_desc();
    run_error(103, &null_value);
    return false;
  }
  *converted = !is_string(slot(args, 1));
  return string_slot(args, 1, buffer) && read_tab_stops(count, args, stops, ratio);
}

void put_blanks(FreeSpaceWriter& out, int64_t n) {
  for (int64_t k = 0; k < n; ++k) out.put(BLANK);
}
}  // namespace

int fn_detab(int count, Addr args) {
  ConvBuffer buffer;
  TabStops stops;
  float ratio = 1.0f;
  bool converted = false;
  if (!read_arguments(count, args, buffer.addr(), &converted, &stops, &ratio)) return SIG_FAIL;
  if (!reserve_output(static_cast<uint64_t>(str_len(slot(args, 1)) * static_cast<double>(ratio) + 1.0)))
    return SIG_FAIL;

  const Descriptor s = slot(args, 1);
  FreeSpaceWriter out;
  bool had_tab = false;
  int64_t col = 1;
  for (uint32_t i = 0; i < str_len(s); ++i) {
    const uint8_t c = load8(s.val + i);
    if (c == TAB) {
      had_tab = true;
      for (const int64_t stop = stops.next_after(col); col < stop; ++col)
        if (!out.put(BLANK)) system_error("overenthusiastic tab expansion");
      continue;
    }
    if (!out.put(c)) system_error("overenthusiastic tab expansion");
    col = column_after(c, col);
  }
  return finish(args, out, had_tab, converted);
}

int fn_entab(int count, Addr args) {
  ConvBuffer buffer;
  TabStops stops;
  bool converted = false;
  if (!read_arguments(count, args, buffer.addr(), &converted, &stops, nullptr)) return SIG_FAIL;
  if (!reserve_output(str_len(slot(args, 1)))) return SIG_FAIL;

  const Descriptor s = slot(args, 1);
  const uint32_t n = str_len(s);
  FreeSpaceWriter out;
  bool had_blank = false;
  int64_t col = 1;
  for (uint32_t i = 0; i < n;) {
    const uint8_t c = load8(s.val + i);
    if (c == TAB) {
      out.put(TAB);
      col = stops.next_after(col);
      ++i;
      continue;
    }
    if (c != BLANK) {
      out.put(c);
      col = column_after(c, col);
      ++i;
      continue;
    }
    had_blank = true;
    uint32_t run = 1;
    while (i + run < n && load8(s.val + i + run) == BLANK) ++run;
    const int64_t end = col + run;
    // A run of one blank stays; so does a run whose first blank alone
    // reaches a stop when the rest reaches no further one.
    if (run == 1 || (stops.next_after(col) == col + 1 && stops.next_after(col + 1) > end)) {
      put_blanks(out, run);
    } else {
      for (int64_t stop = stops.next_after(col); stop <= end; stop = stops.next_after(col)) {
        out.put(TAB);
        col = stop;
      }
      put_blanks(out, end - col);
    }
    col = end;
    i += run;
  }
  return finish(args, out, had_blank, converted);
}
