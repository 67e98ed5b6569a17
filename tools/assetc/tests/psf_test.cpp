#include <gtest/gtest.h>

#include "render/cp437.h"
#include "tools/assetc/assets.h"

namespace {

bool Empty(const std::array<std::uint8_t, 4096>& f, int c) {
  for (int r = 0; r < 16; ++r)
    if (f[16 * c + r]) return false;
  return true;
}

TEST(Psf, DebianConsoleFontInCodePageOrder) {
  auto f = assetc::ReadPsfFile(KAVREN_CONSOLE_FONT);
  EXPECT_FALSE(Empty(f, 'A'));
  EXPECT_TRUE(Empty(f, 0));
  EXPECT_TRUE(Empty(f, 32));
  // The full block lights every dot of all 16 lines; the lower and upper half
  // blocks share them out without overlap, the lower one ending on the last line.
  for (int r = 0; r < 16; ++r) {
    EXPECT_EQ(f[16 * 219 + r], 0xFF) << "row " << r;
    EXPECT_EQ(f[16 * 220 + r] ^ f[16 * 223 + r], 0xFF) << "row " << r;
  }
  EXPECT_EQ(f[16 * 220 + 15], 0xFF);
  // Light shade: alternate dots on every line.
  EXPECT_EQ(f[16 * 176] | f[16 * 176 + 1], 0x55);
}

TEST(Psf, Psf2GlyphsAreReorderedByTheirUnicodeTable) {
  // 256 glyphs, glyph g filled with byte g; the table says glyph g shows the
  // character of code 255 - g.
  std::vector<std::uint8_t> d = {0x72, 0xB5, 0x4A, 0x86, 0, 0, 0, 0, 32, 0, 0, 0, 1, 0, 0, 0,
                                 0,    1,    0,    0,    16, 0, 0, 0, 16, 0, 0, 0, 8, 0, 0, 0};
  for (int g = 0; g < 256; ++g) d.insert(d.end(), 16, static_cast<std::uint8_t>(g));
  for (int g = 0; g < 256; ++g) {
    char32_t u = cp437::toUnicode[255 - g];
    if (u < 0x80) {
      d.push_back(static_cast<std::uint8_t>(u));
    } else if (u < 0x800) {
      d.push_back(static_cast<std::uint8_t>(0xC0 | (u >> 6)));
      d.push_back(static_cast<std::uint8_t>(0x80 | (u & 0x3F)));
    } else {
      d.push_back(static_cast<std::uint8_t>(0xE0 | (u >> 12)));
      d.push_back(static_cast<std::uint8_t>(0x80 | ((u >> 6) & 0x3F)));
      d.push_back(static_cast<std::uint8_t>(0x80 | (u & 0x3F)));
    }
    d.push_back(0xFF);
  }
  auto f = assetc::ParsePsf(d, "t.psf");
  for (int c : {1, 65, 176, 254}) EXPECT_EQ(f[16 * c + 7], 255 - c) << "code " << c;

  EXPECT_THROW(assetc::ParsePsf({0x36, 0x04, 0x00, 0x08}, "small.psf"), assetc::Error);
  EXPECT_THROW(assetc::ParsePsf({1, 2, 3, 4}, "junk.psf"), assetc::Error);
}

}  // namespace
