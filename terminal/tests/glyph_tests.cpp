#include "terminal/glyphs.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/charset_output.h"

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


// A terminal whose character set lacks a glyph of the code page gets an ASCII
// character for it, never a question mark; one that has it gets its own.
TEST(HostGlyphs, Latin1HasAStandInForEveryGlyphItLacks) {
  const terminal::GlyphOutput latin1(terminal::Charset::kOther, "ISO-8859-1");
  for (int code = 1; code < 256; ++code) {
    const char32_t glyph = terminal::GlyphOf(static_cast<std::uint8_t>(code));
    std::string out;
    latin1.Append(out, glyph);
    ASSERT_EQ(out.size(), 1u) << "code " << code;
    if (code != '?') { EXPECT_NE(out, "?") << "code " << code; }
    if (glyph <= 0xFF) {
      EXPECT_EQ(static_cast<unsigned char>(out[0]), glyph) << "code " << code << " is in Latin-1";
    } else {
      EXPECT_LT(static_cast<unsigned char>(out[0]), 0x80) << "code " << code;
    }
  }
  const struct {
    char32_t glyph;
    char ascii;
  } cases[] = {{U'\u2022', '*'}, {U'\u2588', '#'}, {U'\u2591', ':'}, {U'\u250C', '+'}, {U'\u2500', '-'},
               {U'\u2551', '|'}, {U'\u03C0', 'n'}, {U'\u25BA', '>'}, {U'\u263A', 'o'}};
  for (const auto& c : cases) {
    std::string out;
    latin1.Append(out, c.glyph);
    EXPECT_EQ(out, std::string(1, c.ascii)) << static_cast<unsigned>(c.glyph);
  }
}

}  // namespace

// A terminal of code page 437 acts on bytes below 20h instead of drawing
// them: their pictures go out as the ASCII character of the same stroke.
TEST(HostGlyphs, CodePageTerminalsDrawControlPicturesAsAsciiStrokes) {
  const terminal::GlyphOutput out(terminal::Charset::kCp437, "IBM437");
  const struct {
    int code;
    const char* shown;
  } cases[] = {
      {0x12, "|"}, {0x13, "|"}, {0x17, "|"}, {0x18, "|"}, {0x19, "|"},  // the up-and-down strokes
      {0x1A, "-"}, {0x1B, "-"}, {0x1D, "-"},                            // the sideways ones
      {0x01, "o"},  // the smiley, a circle with a face
  };
  for (const auto& c : cases) {
    std::string bytes;
    out.Append(bytes, terminal::GlyphOf(static_cast<std::uint8_t>(c.code)));
    EXPECT_EQ(bytes, c.shown) << "code " << c.code;
  }
}
