/*
 * Draws small hand-made screens with RenderRgb and checks single pixels of the 720x400 result. One
 * scene uses made-up glyphs and palette entries, so that a colour that skips the palette or the
 * DAC comes out wrong; the last test uses the power-on tables instead. Expected positions follow
 * from the cell size, 9 dots by 16 scan lines, with pixels counted from 0 and cursor positions
 * from 1.
 */
#include <gtest/gtest.h>

#include <array>

#include "render/text_mode.h"
#include "render/vga_palette.h"

namespace {

struct Pixel {
  int r, g, b;
  bool operator==(const Pixel&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Pixel& p) {
  return os << "(" << p.r << "," << p.g << "," << p.b << ")";
}

Pixel At(const std::vector<std::uint8_t>& rgb, int x, int y) {
  std::size_t i = (static_cast<std::size_t>(y) * 720 + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

struct Scene {
  std::array<std::uint8_t, 4000> cells{};
  std::array<std::uint8_t, 8192> font{};
  std::array<std::uint8_t, 16> palette{};
  std::array<std::uint8_t, 768> dac{};
  // The state only points into this scene's arrays, so the scene must outlive it, and later
  // changes to the arrays show through it.
  render::TextState State() {
    render::TextState s;
    s.cells = cells.data();
    s.font = font.data();
    s.attributePalette = palette.data();
    s.dac = dac.data();
    return s;
  }
};

// Colour 14 -> DAC register 5 = (63, 0, 32); colour 1 -> register 9 = (1, 2, 3).
// 6-bit to 8-bit: 63 -> 255, 32 -> 130, 1 -> 4, 2 -> 8, 3 -> 12.
const Pixel kFg{255, 0, 130};
const Pixel kBg{4, 8, 12};

// Each cell starts as a blank in attribute 1Eh, foreground 14 on background 1. Glyphs not given
// dots stay empty because the font is zeroed, so a blank shows background alone.
Scene MakeScene() {
  Scene sc;
  for (int n = 0; n < 2000; ++n) {
    sc.cells[2 * n] = 32;
    sc.cells[2 * n + 1] = 0x1E;
  }
  sc.palette[14] = 5;
  sc.palette[1] = 9;
  sc.dac[5 * 3] = 63;
  sc.dac[5 * 3 + 1] = 0;
  sc.dac[5 * 3 + 2] = 32;
  sc.dac[9 * 3] = 1;
  sc.dac[9 * 3 + 1] = 2;
  sc.dac[9 * 3 + 2] = 3;
  // Glyphs 41h and C4h: scan line 3 has the leftmost and rightmost dot; 41h
  // also has a full stored line 16, which the text mode never shows.
  for (int c : {0x41, 0xC4}) sc.font[32 * c + 3] = 0x81;
  // Each glyph has 32 stored bytes but only the first 16 are drawn; a renderer that ran on would
  // light the top of the next row.
  sc.font[32 * 0x41 + 16] = 0xFF;
  sc.cells[0] = 0x41;                // column 1, row 1
  sc.cells[2] = 0xC4;                // column 2, row 1
  sc.cells[2 * 81] = 0x41;           // column 2, row 2
  // 9Eh has background bits 4-6 equal to 1, so it must look the same as 1Eh. Taking bit 7 as
  // intensity would pick colour 9, whose palette entry is 0 and so black here.
  sc.cells[2 * 81 + 1] = 0x9E;       // bit 7 set: blink, not a bright background
  return sc;
}

TEST(RenderRgb, GlyphDotsNinthColumnAndColours) {
  Scene sc = MakeScene();
  auto rgb = render::RenderRgb(sc.State());
  ASSERT_EQ(rgb.size(), 720u * 400u * 3u);
  struct Case {
    int x, y;
    Pixel expected;
    const char* what;
  } cases[] = {
      {0, 3, kFg, "41h leftmost dot"},
      {1, 3, kBg, "41h no dot"},
      {7, 3, kFg, "41h rightmost dot"},
      {8, 3, kBg, "41h ninth column stays background"},
      {0, 2, kBg, "41h empty scan line"},
      {9 + 7, 3, kFg, "C4h rightmost dot"},
      {9 + 8, 3, kFg, "C4h ninth column repeats the eighth"},
      {9 + 8, 4, kBg, "C4h ninth column on an empty line"},
      {0, 16, kBg, "stored line 16 of 41h is not shown"},
      {9, 16 + 3, kFg, "bit 7 attribute: same foreground"},
      {10, 16 + 3, kBg, "bit 7 attribute: background from bits 4-6"},
      {719, 399, kBg, "last pixel"},
  };
  for (const auto& c : cases) EXPECT_EQ(At(rgb, c.x, c.y), c.expected) << c.what;
}

TEST(RenderRgb, UnderlineCursorCoversScanLines13And14) {
  Scene sc = MakeScene();
  render::TextState st = sc.State();
  st.cursorCol = 3;
  st.cursorRow = 2;
  auto rgb = render::RenderRgb(st);
  // Column 3, row 2 begins at pixel (18, 16). Its cell is blank, so any foreground dot there comes
  // from the cursor, including the ninth dot, which a blank would otherwise leave dark.
  int x0 = 2 * 9, y0 = 16;
  for (int dx = 0; dx < 9; ++dx) {
    EXPECT_EQ(At(rgb, x0 + dx, y0 + 12), kBg) << dx;
    EXPECT_EQ(At(rgb, x0 + dx, y0 + 13), kFg) << dx;
    EXPECT_EQ(At(rgb, x0 + dx, y0 + 14), kFg) << dx;
    EXPECT_EQ(At(rgb, x0 + dx, y0 + 15), kBg) << dx;
  }
  // The cells on both sides have no dots on these scan lines, so a cursor spilling over either
  // edge would show.
  EXPECT_EQ(At(rgb, x0 - 1, y0 + 13), kBg);
  EXPECT_EQ(At(rgb, x0 + 9, y0 + 14), kBg);
}

TEST(PowerOnPalette, TextColoursAsTheCardShowsThem) {
  std::array<std::uint8_t, 4000> cells{};
  std::array<std::uint8_t, 8192> font{};
  for (int n = 0; n < 16; ++n) {
    // Colours 0-7 are shown as backgrounds of blanks. Colours 8-15 can't be, since the background
    // has only three bits, so they are foregrounds of a solid glyph.
    cells[2 * n] = 32;
    cells[2 * n + 1] = static_cast<std::uint8_t>(n < 8 ? n << 4 : 0);
  }
  // Colours 8-15 as foreground of a full glyph.
  for (int r = 0; r < 16; ++r) font[32 * 219 + r] = 0xFF;
  for (int n = 8; n < 16; ++n) {
    cells[2 * n] = 219;
    cells[2 * n + 1] = static_cast<std::uint8_t>(n);
  }
  render::TextState st;
  st.cells = cells.data();
  st.font = font.data();
  st.attributePalette = render::kPowerOnAttributePalette;
  st.dac = render::kPowerOnDac;
  auto rgb = render::RenderRgb(st);
  const Pixel expected[16] = {
      {0, 0, 0},      {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
      {170, 0, 0},    {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
      {85, 85, 85},   {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
      {255, 85, 85},  {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
  };
  // Samples near the middle of each cell, where the ninth dot plays no part: code 219 is DBh,
  // within the range that repeats the eighth dot.
  for (int n = 0; n < 16; ++n) EXPECT_EQ(At(rgb, n * 9 + 4, 8), expected[n]) << "colour " << n;
}

}  // namespace
