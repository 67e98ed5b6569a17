// ANSI-BBS: the writer's sequences for small screens, and the reader as
// ANSI.SYS shows a file.
#include <gtest/gtest.h>

#include <functional>

#include "tools/assetc/art.h"

namespace {

using assetc::Bytes;
using assetc::Screen;

// A screen of blanks in white on black (0Fh): what a reader gives the cells a
// file never writes.
Screen Blank(std::uint8_t attr = 0x0F) {
  Screen s;
  for (int n = 0; n < 2000; ++n) {
    s[2 * n] = 32;
    s[2 * n + 1] = attr;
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

struct WriteCase {
  const char* what;
  std::function<void(Screen&)> draw;
  std::string ansi;
};

// The file's start for small screens: every cell written in its colours,
// every colour named (a reset alone is the terminal's own default, grey or
// not, on black or not), the fewest changes.
TEST(AnsiWrite, EveryCellInColoursItNamesFewestChanges) {
  const std::string e = "\x1b[";
  const std::string blanks(80, ' ');
  const WriteCase cases[] = {
      {"blanks in 0F: white on black, named", [](Screen&) {}, e + "0;1;37;40m" + blanks},
      {"light grey named too", [](Screen& s) { Put(s, 1, 1, "hi", 0x07); }, e + "0;37;40mhi" + e + "1m  "},
      // Blue is ANSI colour 4 (red 1): the text mode counts blue as bit 0.
      {"red on blue, then back to white",
       [](Screen& s) { Put(s, 3, 2, "x", 0x14); }, e + "0;1;37;40m" + blanks + "  " + e + "0;31;44mx" + e + "1;37;40m "},
      // From white to dark grey the bright stays on: one change of foreground.
      {"white, dark grey: bright kept",
       [](Screen& s) { Put(s, 1, 1, "ab", 0x0F); Put(s, 3, 1, "c", 0x08); },
       e + "0;1;37;40mab" + e + "30mc" + e + "37m "},
      // Bright off takes a reset, and the reset names both colours.
      {"dark grey, light grey: reset",
       [](Screen& s) { Put(s, 1, 1, "a", 0x08); Put(s, 2, 1, "b", 0x07); },
       e + "0;1;30;40ma" + e + "0;37;40mb" + e + "1m "},
      // A blank keeps its foreground: text written there later takes it.
      {"a blank's foreground is kept",
       [](Screen& s) { Put(s, 1, 1, "a", 0x0F); Put(s, 2, 1, " ", 0x01); Put(s, 3, 1, "b", 0x0F); },
       e + "0;1;37;40ma" + e + "0;34;40m " + e + "1;37mb "},
      {"blanks on a background and on black",
       [](Screen& s) { Put(s, 5, 1, " ", 0x10); Put(s, 6, 1, " ", 0x00); },
       e + "0;1;37;40m    " + e + "0;30;44m " + e + "40m " + e + "1;37m "},
  };
  for (const auto& c : cases) {
    Screen s = Blank();
    c.draw(s);
    const std::string file = Text(assetc::WriteAnsi(s));
    EXPECT_EQ(file.substr(0, c.ansi.size()), c.ansi) << c.what;
  }
}

// Every cell but the last is written, row after row with no CR LF (after
// column 80 the next character is on the next row however the terminal
// wraps), and the file gives the terminal its own colours back at the end.
TEST(AnsiWrite, EveryCellButTheLastAndNoLineBreaks) {
  Screen s = Blank();
  Put(s, 80, 1, "z", 0x07);
  Put(s, 1, 3, "q", 0x07);
  const std::string file = Text(assetc::WriteAnsi(s));
  EXPECT_EQ(file.find('\r'), std::string::npos);
  EXPECT_EQ(file.find('\n'), std::string::npos);
  std::string cells;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] == '\x1b') i = file.find('m', i);
    else cells += file[i];
  }
  ASSERT_EQ(cells.size(), 1999u);
  EXPECT_EQ(cells[79], 'z');
  EXPECT_EQ(cells[160], 'q');
  EXPECT_TRUE(file.ends_with("q\x1b[1m" + std::string(1999 - 161, ' ') + "\x1b[0m")) << file.substr(file.size() - 20);
}

// A screen of every character and attribute the rules allow comes back from
// its file cell for cell, and the file changes colours only where the cells do.
TEST(AnsiWrite, EveryScreenComesBackAsItWas) {
  for (std::uint8_t fill : {0x07, 0x0F, 0x00, 0x70}) {
    Screen s = Blank(fill);
    for (int n = 0; n < 1998; n += 3) {
      s[2 * n] = static_cast<std::uint8_t>(32 + (n * 7) % 224);
      s[2 * n + 1] = static_cast<std::uint8_t>((n * 13) % 128);
    }
    const Bytes file = assetc::WriteAnsi(s);
    EXPECT_EQ(assetc::ReadAnsi(file, "t.ans"), s) << "fill " << int(fill);
    int changes = 0, sgr = 0;
    for (int n = 1; n < 1999; ++n) changes += s[2 * n + 1] != s[2 * n - 1];
    for (std::size_t i = 0; i + 1 < file.size(); ++i) sgr += file[i] == 0x1B;
    EXPECT_LE(sgr, changes + 2) << "fill " << int(fill);  // the first, one change a cell, the last reset
    // A reset is never left to the terminal's defaults: it names both colours.
    const std::string text = Text(file);
    for (std::size_t i = text.find("\x1b[0"); i != std::string::npos; i = text.find("\x1b[0", i + 1)) {
      const std::string sgrText = text.substr(i, text.find('m', i) - i);
      if (i + 4 == text.size()) break;  // the terminal's own colours back after the picture
      EXPECT_NE(sgrText.find(";3"), std::string::npos) << sgrText;
      EXPECT_NE(sgrText.find(";4"), std::string::npos) << sgrText;
    }
  }
}

TEST(AnsiWrite, TheLastCellCannotBeWrittenWithoutAScroll) {
  Screen s = Blank();
  Put(s, 80, 25, "x", 0x0F);
  try {
    assetc::WriteAnsi(s);
    ADD_FAILURE() << "written";
  } catch (const assetc::Error& e) {
    EXPECT_STREQ(e.what(), "col 80 row 25: the last cell must be a blank in attribute 0F; ANSI cannot write it "
                           "without scrolling the screen");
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
      {"a mode set (wrap on) changes no cell", e + "?7hx", 1, 1, 'x', 0x07},
      {"the cursor hidden changes no cell", e + "?25lx", 1, 1, 'x', 0x07},
      // ANSI.SYS: reverse swaps the colours, bright and blink stay where they are.
      {"reverse", e + "0;7mR", 1, 1, 'R', 0x70},
      {"reverse with colours", e + "31;44;7mx", 1, 1, 'x', 0x41},
      {"bright reverse: the foreground is bright", e + "1;7mx", 1, 1, 'x', 0x78},
      {"reverse off", e + "7;27mx", 1, 1, 'x', 0x07},
      {"reset ends reverse", e + "7m" + e + "0mx", 1, 1, 'x', 0x07},
      // Concealed: the foreground is the background, nothing shows.
      {"concealed", e + "1;33;44;8mx", 1, 1, 'x', 0x11},
      {"concealed on black", e + "8mx", 1, 1, 'x', 0x00},
      {"concealed reverse", e + "32;7;8mx", 1, 1, 'x', 0x22},
      {"concealed off", e + "1;8;28mx", 1, 1, 'x', 0x0F},
      {"erase from the line's start to the cursor", e + "5;5H" + e + "42m" + e + "1K", 5, 5, 32, 0x27},
      {"... and not after it", e + "5;5H" + e + "42m" + e + "1K", 6, 5, 32, 0x0F},
      {"erase the whole line", e + "5;5H" + e + "42m" + e + "2K", 1, 5, 32, 0x27},
      {"erase from the screen's start to the cursor", e + "3;3H" + e + "41m" + e + "1J", 80, 2, 32, 0x47},
      {"... and not after it", e + "3;3H" + e + "41m" + e + "1J", 4, 3, 32, 0x0F},
      {"cursor position clamped to the screen", e + "99;99Hx", 80, 25, 'x', 0x07},
      {"code page 437 bytes as they are", "\xDB\xB0", 2, 1, 0xB0, 0x07},
  };
  for (const auto& c : cases) {
    const Screen s = assetc::ReadAnsi(Bytes(c.ansi.begin(), c.ansi.end()), "t.ans");
    const int n = (c.row - 1) * 80 + c.col - 1;
    EXPECT_EQ(s[2 * n], c.ch) << c.what;
    EXPECT_EQ(s[2 * n + 1], c.attr) << c.what;
  }
}

struct RefusedCase {
  const char* what;
  std::string ansi;
  std::string message;  // after "t.ans: "
};

// A sequence or colour the reader does not take would bring in another picture
// than the file's author saw: it is refused where the cursor stands.
TEST(AnsiRead, WhatItDoesNotTakeIsRefusedWithTheCursorsPlace) {
  const std::string e = "\x1b[";
  const std::string taken = "0, 1, 5, 7, 8, 22, 25, 27, 28, 30-37, 39, 40-47 and 49";
  const std::string finals = "(H f A B C D s u J K m, and the modes h l)";
  const RefusedCase cases[] = {
      {"256 colours", e + "38;5;200mx", "col 1 row 1: SGR 38 is not taken (only " + taken + ")"},
      {"underline, after two letters", "ab" + e + "4m", "col 3 row 1: SGR 4 is not taken (only " + taken + ")"},
      {"a bright colour of aixterm", e + "3;10H" + e + "1;90m", "col 10 row 3: SGR 90 is not taken (only " + taken + ")"},
      {"after a wrap", std::string(81, 'x') + e + "3m", "col 2 row 2: SGR 3 is not taken (only " + taken + ")"},
      {"the wrap turned off", e + "?7l", "col 1 row 1: ESC [?7l turns the wrap at column 80 off, which is not taken"},
      {"the wrap turned off, ANSI.SYS", e + "=7l", "col 1 row 1: ESC [=7l turns the wrap at column 80 off, which is not taken"},
      {"column absolute", "abc" + e + "5G", "col 4 row 1: ESC [5G is not a sequence this takes " + finals},
      {"insert lines", e + "2;1H" + e + "L", "col 1 row 2: ESC [L is not a sequence this takes " + finals},
      {"24-bit colour", e + "1;255;0;0t", "col 1 row 1: ESC [1;255;0;0t is not a sequence this takes " + finals},
      {"a private sequence", e + "?1m", "col 1 row 1: ESC [?1m is not a sequence this takes " + finals},
      {"erase 3", e + "3J", "col 1 row 1: ESC [3J is not an erase this takes (0, 1 or 2)"},
      {"ESC without [", "a\x1b(B", "col 2 row 1: ESC followed by '(' (40), not '[': only ESC [ sequences are taken"},
      {"a space inside", e + "1 q", "col 1 row 1: an ESC [ sequence holds ' ' (32) before its final letter"},
      {"cut off", "x" + e + "1;3", "col 2 row 1: an ESC [ sequence is cut off by the end of the file"},
      {"a lone ESC at the end", "x\x1b", "col 2 row 1: the file ends in an ESC"},
  };
  for (const auto& c : cases) {
    std::string got = "(accepted)";
    try {
      assetc::ReadAnsi(Bytes(c.ansi.begin(), c.ansi.end()), "t.ans");
    } catch (const assetc::Error& e) {
      got = e.what();
    }
    EXPECT_EQ(got, "t.ans: " + c.message) << c.what;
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
