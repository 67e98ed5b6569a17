/*
 * Replays a stored screen cell by cell; afterwards the current attribute is the one cell 1998 set.
 */
#include "dos/screen.h"

#include "dos/console.h"

namespace dos {

void DrawScreen(const ScreenImage& image) {
  clrscr();
  for (int n = 0; n < 1999; ++n) {
    const std::uint8_t ch = image.bytes[2 * n];
    const std::uint8_t attr = image.bytes[2 * n + 1];
    textcolor(attr % 16);
    // attr / 16 can reach 15, but textbackground takes three bits: 0xC5 is painted as 0x45.
    textbackground(attr / 16);
    cprintf("%c", ch);
  }
}

}  // namespace dos
