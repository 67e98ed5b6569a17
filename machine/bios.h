#pragma once
// The video BIOS's interrupt 10h services that the programs reach:
//   AX=1A00h read display combination: AL=1Ah, BL active display code
//            (08h VGA colour, 07h VGA monochrome, 0Bh/0Ch MCGA mono/colour)
//   AH=0Fh   current video mode: AL mode, AH columns, BH page
//   AH=02h / 03h set / read the cursor position (DH row, DL column, from 0)
//   AH=0Eh   teletype output of AL at the cursor: 7 bell, 8 back, 10 line feed,
//            13 carriage return; other characters keep their cell's attribute;
//            a line feed on the last row scrolls the screen up
#include <cstdint>

namespace machine {

struct Registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  std::uint8_t al() const { return ax & 0xFF; }
  std::uint8_t ah() const { return ax >> 8; }
};

}  // namespace machine
