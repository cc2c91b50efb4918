#include "interp/source_lines.h"

#include <cstring>

#include "interp/errors.h"
#include "runtime/machine_state.h"
#include "runtime/static_data.h"

namespace {
constexpr uint32_t LINE_ENTRY = 6;
constexpr uint32_t FILE_ENTRY = 8;

bool in_code(Addr ipc) { return ipc >= vm.icode.code && ipc < vm.icode.records; }

Addr unknown_file_name() { return sdata.unknown_file.val; }
}  // namespace

int line_of(Addr ipc) {
  if (!in_code(ipc)) return 0;
  uint32_t offset = ipc - vm.icode.code;
  uint32_t count = (vm.icode.strings - vm.icode.line_table) / LINE_ENTRY;
  if (vm.icode.strings < vm.icode.line_table || count == 0) return 0;
  Addr base = vm.icode.line_table;
  while (count > 1) {
    uint32_t half = count / 2;
    Addr probe = base + half * LINE_ENTRY;
    if (load32(probe) <= offset) {
      base = probe;
      count -= half;
    } else {
      count = half;
    }
  }
  return load16(base + 4);
}

// The file-name entry covering `ipc`: the last entry whose offset is at most
// the code offset. False when no entry covers it.
bool find_file_entry(Addr ipc, Addr* name) {
  uint32_t offset = ipc - vm.icode.code;
  Addr first = vm.icode.file_table, end = vm.icode.line_table;
  if (end <= first) return false;
  for (Addr e = first + (end - first) / FILE_ENTRY * FILE_ENTRY; e > first;) {
    e -= FILE_ENTRY;
    if (load32(e) <= offset) {
      *name = vm.icode.strings + load32(e + 4);
      return true;
    }
  }
  return false;
}

Addr file_of(Addr ipc) {
  if (!in_code(ipc)) return unknown_file_name();
  Addr name;
  if (!find_file_entry(ipc, &name)) system_error("bad ipc/file name table");
  return name;
}

const char* file_name_of(Addr ipc) {
  // The name is NUL-terminated in the string constants; a malformed file may
  // leave it unterminated, so copy at most a bounded prefix. Reports use this,
  // so a code address without a file entry gives "?" instead of another error.
  static char name[256];
  Addr a;
  if (!in_code(ipc) || !find_file_entry(ipc, &a)) a = unknown_file_name();
  size_t n = 0;
  while (n + 1 < sizeof name && load8(a + n) != 0) {
    name[n] = static_cast<char>(load8(a + n));
    ++n;
  }
  name[n] = 0;
  return name;
}
