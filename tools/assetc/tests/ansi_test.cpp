// ANSI-BBS: the writer's sequences for small screens, and the reader as a
// scene viewer reads a file.
#include <gtest/gtest.h>

#include <functional>

#include "tools/assetc/art.h"

namespace {

using assetc::Bytes;
using assetc::Screen;

// A screen of blanks on black (light grey), the last two cells white on black.
Screen Blank() {
  Screen s;
  for (int n = 0; n < 2000; ++n) {
    s[2 * n] = 32;
    s[2 * n + 1] = 0x07;
  }
  s[2 * 1998 + 1] = s[2 * 1999 + 1] = 0x0F;
  return s;
}

void Put(Screen& s, int col, int row, const std::string& text, std::uint8_t attr) {
  for (std::size_t k = 0; k < text.size(); ++k) {
    const int n = (row - 1) * 80 + col - 1 + static_cast<int>(k);
    s[2 * n] = static_cast<std::uint8_t>(text[k]);
    s[2 * n + 1] = attr;
  }
}

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

const std::string kRows24 = [] {
  std::string s;
  for (int r = 0; r < 24; ++r) s += "\r\n";
  return s;
}();

struct WriteCase {
  const char* what;
  std::function<void(Screen&)> draw;
  std::string ansi;
};

TEST(AnsiWrite, FewestColourChangesAndNoTrailingBlanks) {
  const std::string e = "\x1b[";
  const WriteCase cases[] = {
      {"nothing drawn: a reset and the rows", [](Screen&) {}, e + "0m" + kRows24},
      {"light grey needs no colour",
       [](Screen& s) { Put(s, 1, 1, "hi", 0x07); }, e + "0mhi" + kRows24},
      {"white is bright light grey; a reset at the end",
       [](Screen& s) { Put(s, 1, 1, "A", 0x0F); }, e + "0m" + e + "1mA" + kRows24 + e + "0m"},
      // Blue is ANSI colour 4 (red 1): the text mode counts blue as bit 0.
      {"red on blue, then back",
       [](Screen& s) { Put(s, 3, 2, "x", 0x14); }, e + "0m\r\n  " + e + "31;44mx" + kRows24.substr(2) + e + "0m"},
      // From white to dark grey the bright stays on: one change of foreground.
      {"white, dark grey: bright kept",
       [](Screen& s) { Put(s, 1, 1, "ab", 0x0F); Put(s, 3, 1, "c", 0x08); },
       e + "0m" + e + "1mab" + e + "30mc" + kRows24 + e + "0m"},
      // Bright off takes a reset, which also gives light grey.
      {"dark grey, light grey: reset",
       [](Screen& s) { Put(s, 1, 1, "a", 0x08); Put(s, 2, 1, "b", 0x07); },
       e + "0m" + e + "1;30ma" + e + "0mb" + kRows24},
      // A blank between two white letters is drawn in white: no change for it.
      {"a blank takes the colour it stands in",
       [](Screen& s) { Put(s, 1, 1, "a", 0x0F); Put(s, 2, 1, " ", 0x01); Put(s, 3, 1, "b", 0x0F); },
       e + "0m" + e + "1ma b" + kRows24 + e + "0m"},
      // A blank on blue is drawn; one on black after a row's last mark is not.
      {"blank on a background is drawn",
       [](Screen& s) { Put(s, 5, 1, " ", 0x10); Put(s, 6, 1, " ", 0x00); },
       e + "0m    " + e + "44m " + kRows24 + e + "0m"},
      // A row drawn to column 80 wraps by itself: no CR LF after it.
      {"a full row wraps",
       [](Screen& s) { Put(s, 80, 1, "z", 0x07); },
       e + "0m" + std::string(79, ' ') + "z" + kRows24.substr(2)},
  };
  for (const auto& c : cases) {
    Screen s = Blank();
    c.draw(s);
    EXPECT_EQ(Text(assetc::WriteAnsi(s)), c.ansi) << c.what;
  }
}

struct ReadCase {
  const char* what;
  std::string ansi;
  int col, row;  // a cell to look at
  int ch, attr;
};

TEST(AnsiRead, AsASceneViewerReadsIt) {
  const std::string e = "\x1b[";
  const ReadCase cases[] = {
      {"plain text in light grey", "ab", 2, 1, 'b', 0x07},
      {"a cell never written: blank in white on black", "ab", 3, 1, 32, 0x0F},
      {"CR LF", "a\r\nb", 1, 2, 'b', 0x07},
      {"LF alone keeps the column", "a\nb", 2, 2, 'b', 0x07},
      {"wrap at column 80", std::string(80, 'x') + "y", 1, 2, 'y', 0x07},
      {"bold is bright", e + "1;31mr", 1, 1, 'r', 0x0C},
      {"background 44 is blue", e + "44m ", 1, 1, 32, 0x17},
      {"reset", e + "1;33;41m" + e + "0mq", 1, 1, 'q', 0x07},
      {"empty SGR resets", e + "1;32m" + e + "mq", 1, 1, 'q', 0x07},
      {"blink sets bit 7", e + "5;40mk", 1, 1, 'k', 0x87},
      {"cursor position", e + "5;10HZ", 10, 5, 'Z', 0x07},
      {"cursor position f, row only", e + "3fZ", 1, 3, 'Z', 0x07},
      {"forward", "a" + e + "3Cb", 5, 1, 'b', 0x07},
      {"down, back", "abc" + e + "2B" + e + "2Dz", 2, 3, 'z', 0x07},
      {"up stops at row 1", e + "9Ay", 1, 1, 'y', 0x07},
      {"save and restore", "ab" + e + "s" + e + "10;10Hx" + e + "uc", 3, 1, 'c', 0x07},
      {"clear screen in the current colours", e + "44m" + e + "2J", 40, 12, 32, 0x17},
      {"clear screen homes the cursor", "zz" + e + "2Jq", 1, 1, 'q', 0x07},
      {"erase to the end of the line", e + "5;5H" + e + "42m" + e + "K", 80, 5, 32, 0x27},
      {"tab to the next multiple of 8", "a\tb", 9, 1, 'b', 0x07},
      {"1Ah ends the text", "a\x1A" "b", 2, 1, 32, 0x0F},
      {"an unknown sequence is skipped", e + "?7hx", 1, 1, 'x', 0x07},
      {"code page 437 bytes as they are", "\xDB\xB0", 2, 1, 0xB0, 0x07},
  };
  for (const auto& c : cases) {
    const Screen s = assetc::ReadAnsi(Bytes(c.ansi.begin(), c.ansi.end()), "t.ans");
    const int n = (c.row - 1) * 80 + c.col - 1;
    EXPECT_EQ(s[2 * n], c.ch) << c.what;
    EXPECT_EQ(s[2 * n + 1], c.attr) << c.what;
  }
}

TEST(AnsiRead, DrawingBelowRow25IsRefused) {
  std::string a;
  for (int r = 0; r < 25; ++r) a += "\r\n";
  const std::string ok = a;  // moving there is harmless
  EXPECT_NO_THROW(assetc::ReadAnsi(Bytes(ok.begin(), ok.end()), "t.ans"));
  a += "x";
  EXPECT_THROW(assetc::ReadAnsi(Bytes(a.begin(), a.end()), "t.ans"), assetc::Error);
}

}  // namespace
