/*
 * Spreads the ROM font's 16-byte glyphs over 32-byte slots: glyph 65 moves from byte 1040 to 2080.
 */
#include "machine/rom_font.h"

#include "vga_rom_font.h"

namespace machine {

std::array<std::uint8_t, 256 * 32> RomFontSlots() {
  std::array<std::uint8_t, 256 * 32> slots{};
  for (int c = 0; c < 256; ++c)
    for (int r = 0; r < 16; ++r) slots[c * 32 + r] = vgaRomFont[c * 16 + r];
  return slots;
}

}  // namespace machine
