/*
 * Builds font sources as text, one block of 17 lines a slot, and feeds them to ParseFont,
 * ReadFontFile and CheckFontPair. A parsed font has 32 bytes a slot: 16 drawn rows, then 16 bytes
 * cut from the repeated tail. FontSource makes a whole valid font, and its edit callback swaps the
 * text of chosen slots, so a refusal case differs from a good font in one place. Faults in a
 * source arrive as assetc::Error, while faults between two fonts come back as a list.
 */
#include <gtest/gtest.h>

#include <functional>

#include "tests/support/temp_dir.h"
#include "tools/assetc/assets.h"

namespace {

using assetc::Font;

// Slot c's rows: row 0 holds the bits of c, row 1 the bits of `salt`, the rest
// empty; slots 0, 32 and 255 blank.
std::string GlyphSource(int c, int salt) {
  std::string s = "glyph " + std::to_string(c) + "\n";
  bool blank = c == 0 || c == 32 || c == 255;
  for (int r = 0; r < 16; ++r) {
    int bits = blank ? 0 : r == 0 ? c : r == 1 ? salt : 0;
    // The leftmost character is bit 7: 'A' is 41h, so its row 0 reads ".#.....#".
    for (int k = 0; k < 8; ++k) s += (bits & (0x80 >> k)) ? '#' : '.';
    s += "\n";
  }
  return s;
}

// With an edit callback the salt is not used; the callback must return the slot's complete text,
// header line included.
std::string FontSource(int salt, const std::function<std::string(int)>& edit = nullptr) {
  std::string s = "# test font\n";
  for (int c = 0; c < 256; ++c) s += edit ? edit(c) : GlyphSource(c, salt);
  return s + "tail \"KV\"\n";
}

TEST(Font, GlyphRowsAndTail) {
  // Slot 65 is headed by its character instead of its number. Cutting after the first newline
  // drops the numeric header and keeps the 16 rows.
  Font f = assetc::ParseFont(FontSource(0x18, [](int c) {
    if (c == 'A') return std::string("# the letter A, by its character\n") +
                         "glyph 'A'\n" + GlyphSource(c, 0x3C).substr(GlyphSource(c, 0).find('\n') + 1);
    return GlyphSource(c, 0x18);
  }), "t.font");
  EXPECT_EQ(f[32 * 'A' + 0], 0x41);
  EXPECT_EQ(f[32 * 'A' + 1], 0x3C);
  EXPECT_EQ(f[32 * 200 + 0], 200);
  EXPECT_EQ(f[32 * 200 + 1], 0x18);
  EXPECT_EQ(f[32 * 200 + 2], 0);
  // Rows 16-31 of slot c: the repeated tail "KVKV..." from offset 16c; an even
  // offset starts with 'K'.
  EXPECT_EQ(f[32 * 1 + 16], 'K');
  EXPECT_EQ(f[32 * 1 + 17], 'V');
  // Tail offset 16 * 254 + 15 = 4079 is odd, hence 'V'.
  EXPECT_EQ(f[32 * 254 + 31], 'V');
  // The blank slots stay empty in all 32 bytes: the tail is not laid into them either.
  for (int c : {0, 32, 255})
    for (int r = 0; r < 32; ++r) EXPECT_EQ(f[32 * c + r], 0) << "slot " << c << " row " << r;
}

TEST(Font, RefusesBrokenFonts) {
  auto without = [](int slot) {
    return [slot](int c) { return c == slot ? std::string() : GlyphSource(c, 1); };
  };
  auto replace = [](int slot, std::string text) {
    return [slot, text](int c) { return c == slot ? text : GlyphSource(c, 1); };
  };
  // Each row is 9 bytes with its newline, so in the cases below substr(9) leaves 15 rows and
  // substr(0, 18) keeps the first two.
  std::string g65 = GlyphSource(65, 1);
  std::string rows65 = g65.substr(g65.find('\n') + 1);
  // Line of glyph c's header: one comment line, then 17 lines a glyph.
  auto line = [](int c) { return std::to_string(2 + 17 * c); };
  const struct {
    std::string source;
    std::string fragment;
  } cases[] = {
      // What is missing is placed at the last line: the comment, 17 lines a
      // glyph, the tail.
      {FontSource(1, without(65)), "t.font:" + std::to_string(1 + 17 * 255 + 1) + ": 1 slot not defined: 65"},
      {FontSource(1, replace(66, GlyphSource(66, 1) + GlyphSource(65, 1))),
       "slot 65 'A' defined twice (first at t.font:" + line(65) + ")"},
      {FontSource(1, replace(32, "glyph 32\n" + rows65)), "t.font:" + line(32) + ": slot 32 must be blank"},
      {FontSource(1, replace(70, "glyph 70\n" + rows65.substr(9))), "t.font:" + line(70) + ": glyph 70 has 15 rows, needs 16"},
      {FontSource(1, replace(70, "glyph 70\n" + rows65 + "........\n")), "glyph 70 has more than 16 rows"},
      {FontSource(1, replace(70, "glyph 70\n#.#.#.#\n" + rows65.substr(9))), "t.font:" + std::to_string(2 + 17 * 70 + 1) + ": glyph 70 row 0: a row is 8 characters"},
      {FontSource(1, replace(70, "glyph 70\n" + rows65.substr(0, 18) + "# note\n" + rows65.substr(18))), "glyph 70 has 2 rows, needs 16"},
      {FontSource(1) + "tail \"X\"\n", "a second tail (the first is at t.font:"},
      {FontSource(1).substr(0, FontSource(1).rfind("tail")), "t.font:" + std::to_string(1 + 17 * 256) + ": no tail"},
      {FontSource(1, replace(70, "glyph 300\n" + rows65)), "glyph number 300 is outside 0-255"},
      {FontSource(1, replace(70, "glif 70\n" + rows65)), "unknown directive 'glif'"},
      {FontSource(1, replace(70, "glyph '\xC1\x81'\n" + rows65)), "t.font:" + line(70) + ":8: malformed UTF-8 (byte C1h)"},
  };
  for (const auto& c : cases) {
    try {
      assetc::ParseFont(c.source, "t.font");
      ADD_FAILURE() << "accepted a font; expected: " << c.fragment;
    } catch (const assetc::Error& e) {
      EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos)
          << e.what() << "\nexpected: " << c.fragment;
    }
  }
}

TEST(Font, IncludeCycleIsRefusedAtTheLineThatClosesIt) {
  testsupport::TempDir dir;
  dir.Write("a.font", "# a\ninclude b.font\n");
  dir.Write("b.font", "include a.font\n");
  try {
    assetc::ReadFontFile((dir.path / "a.font").string());
    ADD_FAILURE() << "accepted an include cycle";
  } catch (const assetc::Error& e) {
    EXPECT_EQ(std::string(e.what()), (dir.path / "b.font").string() + ":1: included file " +
                                         (dir.path / "a.font").string() + " includes this one (cycle)");
  }
}

TEST(FontPair, SharedBlocksSameStoredRowsSameEverythingElseDiffers) {
  // Fonts with the same row 0 (the code) but a different row 1 in every slot.
  Font a = assetc::ParseFont(FontSource(0x11), "a.font");
  // Codes 176-178 and 219-223 are the shading and block characters, which must match in both
  // fonts. They get a's row 1 of 11h, the others 22h.
  auto blocksFromA = [](int c) {
    bool shared = (c >= 176 && c <= 178) || (c >= 219 && c <= 223);
    return GlyphSource(c, shared ? 0x11 : 0x22);
  };
  Font b = assetc::ParseFont(FontSource(0, blocksFromA), "b.font");
  // Slots 0, 32 and 255 are blank in both fonts, yet being alike there is no fault.
  EXPECT_TRUE(assetc::CheckFontPair(a, b).empty());

  Font wrong = b;
  // One fault of each kind: a shared block that differs, a letter that does not, and a byte beyond
  // the 16 drawn rows. Byte 20 belongs to the tail, which both fonts must have in common.
  wrong[32 * 220 + 5] ^= 0x10;   // a half block drawn differently
  wrong[32 * 'Q' + 1] = 0x11;    // 'Q' now the same as in a
  wrong[32 * 'Z' + 20] ^= 0x01;  // stored rows differ
  auto faults = assetc::CheckFontPair(a, wrong);
  // Faults come in slot order, 81, 90, 220, not in the order made above. The assertion stops the
  // test before a shorter list is indexed.
  ASSERT_EQ(faults.size(), 3u);
  EXPECT_NE(faults[0].find("slot 81 'Q'"), std::string::npos) << faults[0];
  EXPECT_NE(faults[1].find("slot 90 'Z': rows 16-31 differ"), std::string::npos) << faults[1];
  EXPECT_NE(faults[2].find("slot 220"), std::string::npos) << faults[2];
}

}  // namespace
