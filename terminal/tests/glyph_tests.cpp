#include "terminal/glyphs.h"

#include <gtest/gtest.h>

namespace {

TEST(HostGlyphs, EmptyCodesShowBlankAndNoCodeIsAControlCharacter) {
  EXPECT_EQ(terminal::GlyphOf(0), U' ');
  EXPECT_EQ(terminal::GlyphOf(255), U' ');
  for (int code = 0; code < 256; ++code) {
    const char32_t g = terminal::GlyphOf(static_cast<std::uint8_t>(code));
    EXPECT_FALSE(g < 0x20 || (g >= 0x7F && g < 0xA0)) << "code " << code;
  }
}

TEST(HostGlyphs, ControlCodesShowTheirPictures) {
  const struct {
    int code;
    char32_t glyph;
  } cases[] = {
      {1, U'\u263A'}, {7, U'\u2022'}, {8, U'\u25D8'}, {10, U'\u25D9'}, {13, U'\u266A'},
      {27, U'\u2190'}, {127, U'\u2302'}, {130, U'\u00E9'}, {219, U'\u2588'}, {65, U'A'},
  };
  for (const auto& c : cases) EXPECT_EQ(terminal::GlyphOf(static_cast<std::uint8_t>(c.code)), c.glyph) << c.code;
}

}  // namespace
