// The software interrupts of vmrun-dos. There is no MS-DOS underneath: the
// services of interrupt 21h whose effects a program can observe on this host
// are emulated (the console, the clock and the version query); any other
// function, and any other interrupt, returns the registers as they were.
//
//   01h  read a key with echo       AL = key
//   02h  write DL to the screen     AL = DL
//   06h  DL = FFh: a key if one is waiting, else AL = 0; other DL: write it
//   07h, 08h  read a key, no echo   AL = key
//   09h  write the text at DS:DX up to "$"   AL = "$"
//   0Bh  is a key waiting?          AL = FFh or 0
//   2Ah  date: CX year, DH month, DL day, AL day of the week (Sunday 0)
//   2Ch  time: CH hour, CL minutes, DH seconds, DL hundredths
//   30h  version: AL 3, AH 30 (MS-DOS 3.30), BX = CX = 0
#pragma once

#include <cstdint>

struct RegisterSet {
  uint16_t ax, bx, cx, dx, si, di, es, ds;
};

void issue_interrupt(uint8_t number, RegisterSet* regs);
