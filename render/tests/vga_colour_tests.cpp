/*
 * Checks how a six-bit DAC level becomes eight bits and how a text colour finds its DAC entry by
 * way of the palette.
 */
#include "render/vga_colour.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(VgaColour, SixBitLevelsWidenToTheMonitorsEight) {
  // The top two bits are repeated at the bottom, so 63 reaches 255: 32 gives 128 + 2 = 130. Bit 6
  // in the last case is ignored.
  const struct {
    std::uint8_t six, eight;
  } cases[] = {{0, 0}, {1, 4}, {0x15, 0x55}, {32, 130}, {0x2A, 0xAA}, {0x3F, 0xFF}, {0x40 | 0x2A, 0xAA}};
  for (const auto& c : cases) EXPECT_EQ(render::Widen(c.six), c.eight) << int(c.six);
}

TEST(VgaColour, TextColourGoesThroughItsPaletteRegisterToTheDac) {
  std::array<std::uint8_t, 16> palette{};
  std::array<std::uint8_t, 768> dac{};
  palette[3] = 0x3F;          // the last register a palette entry reaches
  palette[9] = 0x40 | 0x05;   // bits 6-7 belong to the colour select register
  dac[0x3F * 3] = 0x3F;
  dac[0x3F * 3 + 2] = 0x15;
  dac[0x05 * 3 + 1] = 0x2A;
  EXPECT_EQ(render::TextColour(palette.data(), dac.data(), 3), (render::Rgb{0xFF, 0, 0x55}));
  EXPECT_EQ(render::TextColour(palette.data(), dac.data(), 9), (render::Rgb{0, 0xAA, 0}));
  // Colour 25 is cut to 25 & 15 = 9, so it stays within the 16 palette entries.
  EXPECT_EQ(render::TextColour(palette.data(), dac.data(), 16 + 9), (render::Rgb{0, 0xAA, 0}));  // four bits of colour
}

}  // namespace
