#include "functions/dos/real_memory.h"

namespace {
using namespace real_memory;

void lay_out_bios_data() {
  store16(BIOS_DATA + 0x13, 640);     // conventional memory in KiB
  store8(KEYBOARD_FLAGS, 0);          // no shift key down, no lock on
  store8(KEYBOARD_FLAGS + 1, 0);
  store16(BIOS_DATA + 0x1A, 0x1E);    // keyboard buffer head and tail: empty
  store16(BIOS_DATA + 0x1C, 0x1E);
  store8(BIOS_DATA + 0x49, 3);        // video mode 3: 80 x 25 colour text
  store16(BIOS_DATA + 0x4A, TEXT_COLUMNS);
}

void clear_text_screen() {
  for (uint32_t cell = 0; cell < TEXT_COLUMNS * TEXT_ROWS; ++cell) {
    store8(TEXT_VIDEO + 2 * cell, ' ');
    store8(TEXT_VIDEO + 2 * cell + 1, 0x07);
  }
}
}  // namespace

void init_real_memory() {
  // Dropping the pages first gives fresh zero pages, also on a second start
  // in one process.
  arena_revoke(arena_map::DOS_MEMORY_BASE, SIZE);
  arena_grant(arena_map::DOS_MEMORY_BASE, SIZE);
  lay_out_bios_data();
  clear_text_screen();
}
