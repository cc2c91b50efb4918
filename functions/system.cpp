// remove, rename, getenv and system: the functions that reach the
// operating system through names.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "functions/builtins.h"
#include "functions/name_argument.h"
#include "interp/errors.h"
#include "runtime/regions.h"
#include "runtime/scratch.h"
#include "runtime/status.h"

namespace {
int produce_null_if(Addr args, bool ok) {
  if (!ok) return SIG_FAIL;
  store_desc(args, null_desc());
  return SIG_RESULT;
}
}  // namespace

// remove(s): removes the file named s; fails when that is refused.
int fn_remove(Addr args) {
  ConvBuffer buffer;
  if (!name_argument(args, 1, buffer.addr())) return SIG_FAIL;
  return produce_null_if(args, std::remove(name_text(args, 1)) == 0);
}

// rename(s1, s2): renames the file s1 to s2; fails when that is refused.
int fn_rename(Addr args) {
  ConvBuffer from, to;
  if (!name_argument(args, 1, from.addr()) || !name_argument(args, 2, to.addr())) return SIG_FAIL;
  return produce_null_if(args, std::rename(name_text(args, 1), name_text(args, 2)) == 0);
}

// getenv(s): a copy of the value of environment variable s; fails when it
// is not set.
int fn_getenv(Addr args) {
  ConvBuffer buffer;
  if (!name_argument(args, 1, buffer.addr())) return SIG_FAIL;
  const char* value = std::getenv(name_text(args, 1));
  if (value == nullptr) return SIG_FAIL;
  const auto n = static_cast<uint32_t>(std::strlen(value));
  if (reserve_string_space(n) == RC_ERROR) {
    run_error(0, nullptr);
    return SIG_FAIL;
  }
  store_desc(args, str_desc(n, new_string_from_host(value, n)));
  return SIG_RESULT;
}

// system(s): runs s through the command processor and produces bits 8 to
// 15 of what the call returns (the command's exit status).
int fn_system(Addr args) {
  ConvBuffer buffer;
  if (!name_argument(args, 1, buffer.addr())) return SIG_FAIL;
  const int status = std::system(name_text(args, 1));
  store_desc(args, int_desc((status >> 8) & 255));
  return SIG_RESULT;
}
