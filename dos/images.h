#pragma once
// ScreenImage: the 80x25 screen in the layout of colour text memory, 2000 cells
// row by row, each a character byte (code page 437) and an attribute byte
// (bits 0-3 foreground, 4-6 background, bit 7 never shown).
// FontImage: the character generator, 256 glyph slots of 32 scan-line bytes,
// bit 7 the leftmost dot; the 8x16 text modes show lines 0-15 of each slot.
#include <cstdint>

namespace dos {

struct ScreenImage {
  std::uint8_t bytes[4000];
};

struct FontImage {
  std::uint8_t bytes[8192];
};

}  // namespace dos
