/*
 * Runs screen sources through ParseScreen and ReadScreenFile, which paint directives in order onto
 * 80x25 cells of a character and an attribute byte. The same images then go through DumpScreen,
 * whose text must parse back to the same screen, and CheckRules, which holds named images to a
 * list of facts. Bad sources and broken rules arrive as assetc::Error, and the tests check the
 * line, column and row its message gives.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/temp_dir.h"
#include "tools/assetc/assets.h"

namespace {

using assetc::Screen;

// Columns and rows count from 1, as in the sources: column 80, row 24 is cell 23 * 80 + 79 = 1919,
// at byte 3838. The attribute follows at the next byte.
std::uint8_t Ch(const Screen& s, int col, int row) { return s[2 * ((row - 1) * 80 + col - 1)]; }
std::uint8_t At(const Screen& s, int col, int row) { return s[2 * ((row - 1) * 80 + col - 1) + 1]; }

// Every screen must end in a white-on-black blank at cells 1998 and 1999.
const std::string kEnd = "attr 79 25 80 25 0F\n";

TEST(Screen, DirectivesPaintTheCanvas) {
  // The fg and bg grids each change one hex digit of the attribute 1E and leave the other. In fg,
  // '4' makes column 3 14, '.' skips column 4, and 'c' makes column 5 1C. In bg, the space skips
  // column 3 and '7' makes column 4 7E.
  Screen s = assetc::ParseScreen(
      "# comment\n"
      "fill 1E\n"
      "chars 3 2\n"
      "|A░█ ·\n"
      "|é\n"
      "fg 3 2\n"
      "|4.c\n"
      "bg 3 2\n"
      "| 7\n"
      "text 10 5 2F \"say \\\"hi\\\" \\\\\"\n"
      "attr 1 7 2 8 43\n"
      "code 80 24 254\n" + kEnd,
      "t.screen");
  // An escape in the text takes one cell, so the string fills columns 10 to 19 and column 20 keeps
  // the fill. The attr rectangle includes both its corners: column 2, row 8 is changed, column 3
  // is not.
  struct Case {
    int col, row, ch, attr;
  } cases[] = {
      {1, 1, 32, 0x1E},  {3, 2, 'A', 0x14}, {4, 2, 176, 0x7E}, {5, 2, 219, 0x1C},
      {6, 2, 32, 0x1E},  {7, 2, 250, 0x1E}, {8, 2, 32, 0x1E},  {3, 3, 130, 0x1E},
      {10, 5, 's', 0x2F}, {14, 5, '"', 0x2F}, {17, 5, '"', 0x2F}, {19, 5, '\\', 0x2F},
      {20, 5, 32, 0x1E}, {1, 7, 32, 0x43},  {2, 8, 32, 0x43},  {3, 8, 32, 0x1E},
      {80, 24, 254, 0x1E}, {79, 25, 32, 0x0F}, {80, 25, 32, 0x0F},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ch(s, c.col, c.row), c.ch) << "col " << c.col << " row " << c.row;
    EXPECT_EQ(At(s, c.col, c.row), c.attr) << "col " << c.col << " row " << c.row;
  }
}

TEST(Screen, RefusesBrokenImagesNamingLineColumnAndRow) {
  const struct {
    std::string source;
    std::string where;  // "t.screen:LINE: col C row R:" or "t.screen:LINE:"
    std::string fragment;
  } cases[] = {
      {"code 5 3 13\n" + kEnd, "t.screen:1: col 5 row 3:", "below 32"},
      {"chars 1 4\n|ab\n|☺\n" + kEnd, "t.screen:3: col 1 row 5:", "code 1 is below 32"},
      {"chars\n|\t\n" + kEnd, "t.screen:2: col 1 row 1:", "U+0009 has no code page 437"},
      {"chars 78 2\n|abcd\n" + kEnd, "t.screen:2: col 81 row 2:", "past column 80"},
      {"chars 1 25\n|x\n|y\n" + kEnd, "t.screen:3: col 1 row 26:", "past row 25"},
      {"fg 79 1\n|12\n|123\n" + kEnd, "t.screen:3: col 81 row 2:", "past column 80"},
      {"text 79 3 07 \"abc\"\n" + kEnd, "t.screen:1: col 81 row 3:", "past column 80"},
      {"bg 3 4\n|  8\n" + kEnd, "t.screen:2: col 5 row 4:", "bit 7"},
      {"fg\n|0G\n" + kEnd, "t.screen:2: col 2 row 1:", "bad hex digit 'G'"},
      {"text 10 10 8F \"hi\"\n" + kEnd, "t.screen:1: col 10 row 10:", "sets bit 7"},
      {"fill 1G\n" + kEnd, "t.screen:1:", "bad hex attribute '1G'"},
      {"fill 9F\n" + kEnd, "t.screen:1:", "sets bit 7"},
      {"frobnicate 1 2\n" + kEnd, "t.screen:1:", "unknown directive 'frobnicate'"},
      {"chars\n|\xE2\x82\xAC\n" + kEnd, "t.screen:2: col 1 row 1:", "U+20AC has no code page 437"},
      // Bytes that are no UTF-8, at their line and character column.
      {"chars\n|ab\xC0\xAF\n" + kEnd, "t.screen:2:4:", "malformed UTF-8 (byte C0h)"},
      {"chars\n|\xC3\xA9\xED\xA0\x80\n" + kEnd, "t.screen:2:3:", "malformed UTF-8 (byte EDh)"},
      {"text 1 1 07 \"\xF5\x80\x80\x80\"\n" + kEnd, "t.screen:1:14:", "malformed UTF-8 (byte F5h)"},
      {"# \xE2\x96\n" + kEnd, "t.screen:1:3:", "malformed UTF-8 (byte E2h)"},
      {"text 1 1 07 \"a\\n\"\n" + kEnd, "t.screen:1:", "bad escape"},
      {"text 81 1 07 \"a\"\n" + kEnd, "t.screen:1:", "column 81 is outside 1-80"},
      {"|x\n" + kEnd, "t.screen:1:", "grid line outside"},
      {kEnd + "text 79 25 0F \"X\"\n", "t.screen:2: col 79 row 25:", "cell 1998 must be a blank"},
      {kEnd + "attr 80 25 80 25 07\n", "t.screen:2: col 80 row 25:", "cell 1999 must be a blank"},
      {"fill 0F\ncode 79 25 33\n", "t.screen:2: col 79 row 25:", "found '!' (33)"},
      {"# cells 1998 and 1999 keep the starting 07\n", "t.screen:1: col 79 row 25:", "in attribute 07"},
  };
  for (const auto& c : cases) {
    try {
      assetc::ParseScreen(c.source, "t.screen");
      ADD_FAILURE() << "accepted:\n" << c.source;
    } catch (const assetc::Error& e) {
      std::string msg = e.what();
      // rfind from position 0 tests for a prefix. The added space makes the place complete, so
      // "t.screen:2:" does not pass for "t.screen:2:4:".
      EXPECT_EQ(msg.rfind(c.where + " ", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.fragment), std::string::npos) << msg;
    }
  }
}

class ScreenFiles : public ::testing::Test {
 protected:
  std::string Write(const std::string& name, const std::string& text) { return tmp_.Write(name, text); }
  testsupport::TempDir tmp_;
  // Must stay below tmp_: members are initialised in the order they are declared, and this one
  // copies its path.
  const std::filesystem::path dir_ = tmp_.path;
};

TEST_F(ScreenFiles, BaseIsAppliedInPlaceRelativeToItsFile) {
  // inner.screen lies beside picture.screen, not beside the page, so it is found only if a base is
  // looked up from the folder of the file that names it.
  Write("shared/picture.screen", "fill 40\nbase inner.screen\ntext 1 1 4E \"P\"\n");
  Write("shared/inner.screen", "text 2 1 07 \"QR\"\n");
  std::set<std::string> read;
  Screen s = assetc::ReadScreenFile(
      Write("page.screen", "text 3 1 07 \"x\"\nbase shared/picture.screen\ntext 3 1 07 \"Z\"\n" + kEnd),
      &read);
  EXPECT_EQ(Ch(s, 1, 1), 'P');
  EXPECT_EQ(At(s, 1, 1), 0x4E);
  EXPECT_EQ(Ch(s, 2, 1), 'Q');
  // The nested base put 'R' here; the page's own text comes after its base line and replaces it.
  EXPECT_EQ(Ch(s, 3, 1), 'Z');  // written after the base
  // No text reaches column 4, so the base's fill shows.
  EXPECT_EQ(At(s, 4, 1), 0x40);
  // The page, its base and the base's base.
  EXPECT_EQ(read.size(), 3u);
}

TEST_F(ScreenFiles, BaseCycleAndMissingBaseAreRefused) {
  Write("a.screen", "base b.screen\n");
  Write("b.screen", "base a.screen\n");
  // The inner catch checks the message and throws again, so that EXPECT_THROW still sees the
  // exception; without that the macro would report that nothing was thrown.
  EXPECT_THROW(
      {
        try {
          assetc::ReadScreenFile((dir_ / "a.screen").string());
        } catch (const assetc::Error& e) {
          // At the line that closes the cycle.
          const std::string msg = e.what();
          EXPECT_EQ(msg.rfind((dir_ / "b.screen").string() + ":1: base file ", 0), 0u) << msg;
          EXPECT_NE(msg.find("(cycle)"), std::string::npos) << msg;
          throw;
        }
      },
      assetc::Error);
  std::string missing = Write("m.screen", "fill 07\nbase nowhere.screen\n");
  try {
    assetc::ReadScreenFile(missing);
    ADD_FAILURE();
  } catch (const assetc::Error& e) {
    EXPECT_NE(std::string(e.what()).find("m.screen:2: base file"), std::string::npos) << e.what();
  }
}

TEST(Screen, DumpIsASourceOfTheSameImage) {
  Screen s = assetc::ParseScreen(
      "fill 17\nchars 1 1\n|╔═╗ ░▒▓█▄▌▐▀ ∙·\ntext 80 24 4C \"Ω\"\nattr 30 10 40 12 5A\n" + kEnd,
      "t.screen");
  std::string dump = assetc::DumpScreen(s, "dump");
  // Equality covers characters and attributes alike. The check after it asks more of the dump: the
  // characters must stand in it as themselves, in a grid line.
  EXPECT_EQ(assetc::ParseScreen(dump, "dump.screen"), s);
  EXPECT_NE(dump.find("|╔═╗ ░▒▓█▄▌▐▀ ∙·"), std::string::npos);
}

TEST(Rules, CatalogueFactsHoldOrNameImageCellAndFinding) {
  std::map<std::string, Screen> images;
  images["form"] = assetc::ParseScreen(
      "text 25 2 0F \"HEAD\"\ntext 10 6 08 \"....\"\ntext 3 3 07 \"░█\"\n" + kEnd, "f.screen");
  // The chars list leaves out 32 although most cells are blank, so blanks need no entry. The
  // colors list does need 07, the attribute of cells no directive touched.
  const std::string good =
      "image form\n"
      "text 25 2 \"HEAD\"       # characters only\n"
      "text 25 2 0F \"HEAD\"\n"
      "blank 1 20 80 24\n"
      "dots 10 6 13 6 08\n"
      "attr 10 6 13 6 08\n"
      "colors 07 08 0F\n"
      "chars 46 65 68 69 72 176 219\n";
  EXPECT_NO_THROW(assetc::CheckRules(good, "c.rules", images));
  const struct {
    std::string rule;
    std::string fragment;
  } bad[] = {
      {"text 25 2 \"HEAP\"", "c.rules:2: form col 28 row 2: expected 'P' (80), found 'D' (68) in attribute 0F"},
      {"text 25 2 07 \"HEAD\"", "form col 25 row 2: expected 'H' (72) in attribute 07, found 'H' (72) in attribute 0F"},
      {"blank 20 2 30 2", "form col 25 row 2: expected a blank"},
      {"dots 10 6 14 6 08", "form col 14 row 6: expected '.' (46) in attribute 08, found ' ' (32) in attribute 07"},
      {"attr 9 6 13 6 08", "form col 9 row 6: expected attribute 08"},
      {"colors 08 0F", "form col 1 row 1: attribute 07 is not one of 08 0F"},
      {"chars 46 65 68 69 72 219", "form col 3 row 3: character '░' (176) is not one of"},
      {"image nope", "no image named 'nope'"},
      {"sparkle 1 1", "unknown rule 'sparkle'"},
  };
  for (const auto& b : bad) {
    try {
      assetc::CheckRules("image form\n" + b.rule + "\n", "c.rules", images);
      ADD_FAILURE() << "held: " << b.rule;
    } catch (const assetc::Error& e) {
      EXPECT_NE(std::string(e.what()).find(b.fragment), std::string::npos) << e.what();
    }
  }
  // A rule before any image line has no screen to be checked against and is refused.
  EXPECT_THROW(assetc::CheckRules("blank 1 1 2 2\n", "c.rules", images), assetc::Error);
}

}  // namespace
