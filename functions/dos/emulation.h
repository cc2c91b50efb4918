// The emulated machine behind the extension functions of vmrun-dos: real-mode
// memory, the conventional-memory heap, the port space, the console and the
// MS-DOS services (see docs/dos-emulation.md).
#pragma once

// Brings the emulated machine up fresh: grants and lays out the low megabyte,
// empties the heap and the ports, and has every end of the program put
// standard input back as it found it. Start-up calls it in vmrun-dos only,
// after the arena exists; vmrun has no definition (the declaration is weak,
// so the reference links as null there).
void dos_emulation_init() __attribute__((weak));
