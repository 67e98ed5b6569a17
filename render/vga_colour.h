#pragma once
// The colour a text colour shows on the monitor. The attribute controller's
// palette register for the colour picks a DAC register (with the colour select
// register at zero, its power-on value, the palette register alone picks it),
// and the DAC's converters widen that register's six bits a primary to the
// monitor's eight, the top bits repeated into the bottom so that 63 gives 255.
#include <cstdint>

namespace render {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

inline std::uint8_t Widen(std::uint8_t six) {
  six &= 0x3F;
  return static_cast<std::uint8_t>((six << 2) | (six >> 4));
}

// `attributePalette`: the 16 palette registers; `dac`: 768 bytes, red, green,
// blue a register.
Rgb TextColour(const std::uint8_t* attributePalette, const std::uint8_t* dac, int colour);

// Colour `colour` (0-15) as the BIOS's 80x25 colour text mode shows it from
// power-on (vga_palette.h): black, blue, green, cyan, red, magenta, brown,
// light grey, then their bright forms.
Rgb PowerOnTextColour(int colour);

// A text colour number (VGA order: blue is 1, red 4) in the ANSI order of
// SGR, of ANSI art files and of the Linux console's palette (red is 1, blue
// 4); bit 3, the bright half, stays.
inline std::uint8_t AnsiOf(std::uint8_t vgaColour) {
  static constexpr std::uint8_t kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<std::uint8_t>(kAnsi[vgaColour & 7] | (vgaColour & 8));
}

}  // namespace render
