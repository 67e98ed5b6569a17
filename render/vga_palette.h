#pragma once
// The colours a VGA holds after the BIOS has set the 80x25 colour text mode.

#include <cstdint>

namespace render {

// DAC registers 0-255, red, green, blue, 6 bits each. Registers 0-63 hold the 64
// EGA colours: bits 0-2 of the register number add 2/3 intensity (2Ah) to blue,
// green, red, bits 3-5 add 1/3 (15h); registers 64-255 are black.
extern const std::uint8_t kPowerOnDac[768];

// Attribute controller palette registers 0-Fh: the DAC register each of the 16
// text colours shows. Colour 6 takes register 20 (14h, brown instead of dark
// yellow) and colours 8-15 the bright registers 56-63.
extern const std::uint8_t kPowerOnAttributePalette[16];

}  // namespace render
