// move(i), tab(i) and pos(i): the functions that read and set the scanning
// position. move and tab produce the substring of &subject they pass over
// (sharing its characters) and put &pos back when they are resumed.
#include <algorithm>
#include <cstdint>

#include "functions/builtins.h"
#include "functions/function_support.h"
#include "operators/scan_environment.h"

namespace {
// Sets &pos to `to` and suspends the characters between the old position
// and `to`.
int move_to(Addr args, const CallSite& site, int32_t to) {
  const int32_t from = scan_pos();
  const Descriptor subject = scan_subject();
  const int32_t first = std::min(from, to);
  set_scan_pos(to);
  set_slot(args, 0, str_desc(static_cast<uint32_t>(std::max(from, to) - first), subject.val + first - 1));
  return suspend_then_restore_pos(site, from);
}
}  // namespace

int fn_move(Addr args) {
  const CallSite site = current_call_site(args);
  int32_t i = 0;
  if (!integer_of_slot(args, 1, &i)) return SIG_FAIL;
  const int64_t to = static_cast<int64_t>(scan_pos()) + i;
  if (to <= 0 || to > static_cast<int64_t>(str_len(scan_subject())) + 1) return SIG_FAIL;
  return move_to(args, site, static_cast<int32_t>(to));
}

int fn_tab(Addr args) {
  const CallSite site = current_call_site(args);
  int32_t i = 0;
  if (!integer_of_slot(args, 1, &i)) return SIG_FAIL;
  const int32_t to = to_position(i, str_len(scan_subject()));
  if (to == CV_FAILED) return SIG_FAIL;
  return move_to(args, site, to);
}

int fn_pos(Addr args) {
  int32_t i = 0;
  if (!integer_of_slot(args, 1, &i)) return SIG_FAIL;
  const int32_t p = to_position(i, str_len(scan_subject()));
  if (p == CV_FAILED || p != scan_pos()) return SIG_FAIL;
  return result(args, int_desc(p));
}
