/*
 * Looks up text colours through the palette and DAC tables, widened to eight bits.
 */
#include "render/vga_colour.h"

#include "render/vga_palette.h"

namespace render {

Rgb TextColour(const std::uint8_t* attributePalette, const std::uint8_t* dac, int colour) {
  // The masks keep reg within 0-63, so dac is read up to byte 191.
  const int reg = attributePalette[colour & 15] & 0x3F;
  return {Widen(dac[reg * 3]), Widen(dac[reg * 3 + 1]), Widen(dac[reg * 3 + 2])};
}

Rgb PowerOnTextColour(int colour) { return TextColour(kPowerOnAttributePalette, kPowerOnDac, colour); }

}  // namespace render
