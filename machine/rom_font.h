#pragma once
// The card's own font as the BIOS loads it into plane 2 for the 8x16 text
// modes: the ROM holds 16 scan lines a glyph, the character generator a
// 32-byte slot a glyph, and the BIOS leaves a slot's last 16 lines zero.
#include <array>
#include <cstdint>

namespace machine {

std::array<std::uint8_t, 256 * 32> RomFontSlots();

}  // namespace machine
