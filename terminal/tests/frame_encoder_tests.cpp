#include "terminal/frame_encoder.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/pty/pty_harness.h"

namespace {

using terminal::FrameEncoder;
using terminal::ScreenOf;

void Put(machine::Machine& pc, int column, int row, std::uint8_t ch, std::uint8_t attr) {
  const std::uint32_t at = machine::Machine::kTextBase + static_cast<std::uint32_t>((row * 80 + column) * 2);
  pc.MemWrite(at, ch);
  pc.MemWrite(at + 1, attr);
}

void SetDac(machine::Machine& pc, std::uint8_t index, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  pc.Out(0x3C8, index);  // write index, then red, green, blue
  pc.Out(0x3C9, r);
  pc.Out(0x3C9, g);
  pc.Out(0x3C9, b);
}

// The glyphs a frame prints: its bytes less the escape sequences and the
// cursor-moving controls, counted as UTF-8 characters.
int GlyphsPrinted(const std::string& frame) {
  int n = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(frame[i]);
    if (c == 0x1B) {
      ++i;  // '['
      while (i + 1 < frame.size() && !(frame[i + 1] >= 0x40 && frame[i + 1] <= 0x7E)) ++i;
      ++i;
    } else if (c == '\r' || c == '\n' || c == '\b') {
    } else if ((c & 0xC0) != 0x80) {
      ++n;
    }
  }
  return n;
}

TEST(FrameEncoder, FirstFrameShowsWhatTheCrtShows) {
  machine::Machine pc;
  Put(pc, 0, 0, 'A', 0x1E);     // yellow on blue
  Put(pc, 79, 0, 0x01, 0x4F);   // smiley, white on red
  Put(pc, 5, 12, 0xDB, 0x0C);   // full block, light red
  Put(pc, 6, 12, 0x00, 0x70);   // code 0 on light grey: a blank
  Put(pc, 79, 24, 0xE9, 0x8A);  // theta, light green, blink bit set
  SetDac(pc, 7, 10, 20, 30);    // colour 7 is DAC register 7
  pc.SetCursorColumn(3);
  pc.SetCursorRow(10);

  pty::VirtualTerminal vt;
  FrameEncoder encoder;
  vt.Feed(encoder.Encode(ScreenOf(pc)));

  const struct {
    int column, row;
    char32_t glyph;
    pty::Rgb fg, bg;
  } cases[] = {
      {0, 0, U'A', {0xFF, 0xFF, 0x55}, {0x00, 0x00, 0xAA}},
      {79, 0, U'\u263A', {0xFF, 0xFF, 0xFF}, {0xAA, 0x00, 0x00}},
      {5, 12, U' ', {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0x55}},  // a full block: a blank on its colour
      {6, 12, U' ', {40, 81, 121}, {40, 81, 121}},
      {79, 24, U'\u0398', {0x55, 0xFF, 0x55}, {0x00, 0x00, 0x00}},
      {40, 7, U' ', {0, 0, 0}, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    const pty::Cell got = vt.At(c.column, c.row);
    EXPECT_EQ(got.glyph, c.glyph) << c.column << "," << c.row;
    if (c.glyph != U' ') {
      EXPECT_EQ(got.fg, c.fg) << c.column << "," << c.row;
    }
    EXPECT_EQ(got.bg, c.bg) << c.column << "," << c.row;
  }
  EXPECT_EQ(vt.CursorColumn(), 3);
  EXPECT_EQ(vt.CursorRow(), 10);
  EXPECT_TRUE(vt.CursorVisible());
}

TEST(FrameEncoder, UnchangedFrameSendsNothing) {
  machine::Machine pc;
  Put(pc, 10, 10, 'x', 0x2E);
  FrameEncoder encoder;
  encoder.Encode(ScreenOf(pc));
  EXPECT_EQ(encoder.Encode(ScreenOf(pc)), "");
  // A colour that no cell shows may change: the picture does not.
  SetDac(pc, 0x3F, 1, 2, 3);  // colour 15, white, is on no cell
  EXPECT_EQ(encoder.Encode(ScreenOf(pc)), "");
}

TEST(FrameEncoder, SingleChangedCellCostsOneCursorMove) {
  machine::Machine pc;
  FrameEncoder encoder;
  pc.SetCursorVisible(false);
  encoder.Encode(ScreenOf(pc));
  // The blank screen never needed a foreground: the first letter brings it.
  Put(pc, 40, 12, 'X', 0x07);
  EXPECT_EQ(encoder.Encode(ScreenOf(pc)), "\x1b[13;41H\x1b[38;2;170;170;170mX");

  // With the cursor shown: the blank under it takes its cell's foreground,
  // in which terminals draw the cursor (the letter's grey is set already).
  pc.SetCursorVisible(true);
  EXPECT_EQ(encoder.Encode(ScreenOf(pc)), "\x1b[H \r\x1b[?25h");
  Put(pc, 41, 12, 'Y', 0x07);
  EXPECT_EQ(encoder.Encode(ScreenOf(pc)), "\x1b[?25l\x1b[13;42HY\x1b[H\x1b[?25h");
}

TEST(FrameEncoder, FadeStepRedrawsEveryColouredCellAndNothingElse) {
  machine::Machine pc;
  int coloured = 0;
  for (int column = 0; column < 80; ++column) {
    Put(pc, column, 3, static_cast<std::uint8_t>('A' + column % 26), static_cast<std::uint8_t>(1 + column % 15));
    Put(pc, column, 9, ' ', 0x10);  // blue background, no glyph
    coloured += 2;
  }
  pc.SetCursorVisible(false);
  pty::VirtualTerminal vt;
  FrameEncoder encoder;
  vt.Feed(encoder.Encode(ScreenOf(pc)));

  // One step of a fade: every DAC register at half its level.
  std::uint8_t half[768];
  for (int i = 0; i < 768; ++i) half[i] = pc.dac().Registers()[i] / 2;
  pc.Out(0x3C8, 0);
  for (std::uint8_t v : half) pc.Out(0x3C9, v);
  const std::string frame = encoder.Encode(ScreenOf(pc));
  EXPECT_EQ(GlyphsPrinted(frame), coloured);
  vt.Feed(frame);

  // Colour 1 (blue, DAC 0,0,42) is now 0,0,21; light grey 7 (42,42,42) 21,21,21.
  EXPECT_EQ(vt.At(0, 3).fg, (pty::Rgb{0, 0, 0x55}));
  EXPECT_EQ(vt.At(6, 3).fg, (pty::Rgb{0x55, 0x55, 0x55}));
  EXPECT_EQ(vt.At(17, 9).bg, (pty::Rgb{0, 0, 0x55}));
  // Light cyan 11 is DAC register 3Bh (21,63,63): now 10,31,31.
  EXPECT_EQ(vt.At(10, 3).fg, (pty::Rgb{40, 125, 125}));
}

// The BIOS takes any cursor row and column up to 255. Off the 80x25 cells the
// CRT shows no cursor; the terminal must not be sent one there either: no
// move below the last row (it would scroll the picture up a row) and no read
// of cells that are not there. Each place is tried after cells written on
// the last row, from where a new line would scroll.
TEST(FrameEncoder, CursorOffTheScreenIsNotShownAndNothingScrolls) {
  const struct {
    int column, row;
  } places[] = {{0, 25}, {6, 25}, {79, 25}, {62, 236}, {255, 255}, {80, 0}, {200, 24}};
  for (const auto& place : places) {
    machine::Machine pc;
    for (int column = 0; column < 80; ++column) {
      Put(pc, column, 0, static_cast<std::uint8_t>('a' + column % 26), 0x07);
      Put(pc, column, 24, static_cast<std::uint8_t>('A' + column % 26), 0x1E);
    }
    pc.SetCursorColumn(place.column);
    pc.SetCursorRow(place.row);
    pty::VirtualTerminal vt;
    FrameEncoder encoder;
    vt.Feed(encoder.Encode(ScreenOf(pc)));
    for (std::uint8_t step = 0; step < 3; ++step) {
      Put(pc, 10 + step, 24, static_cast<std::uint8_t>('0' + step), 0x1F);
      Put(pc, place.column % 80, 24, '#', 0x2F);  // the cell the cursor stands over, or below
      vt.Feed(encoder.Encode(ScreenOf(pc)));
      const std::string where = std::to_string(place.column) + "," + std::to_string(place.row);
      EXPECT_EQ(vt.Text(0), "abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuvwxyzab") << where;
      EXPECT_EQ(vt.At(10 + step, 24).glyph, static_cast<char32_t>('0' + step)) << where;
      EXPECT_EQ(vt.At(place.column % 80, 24).glyph, U'#') << where;
      EXPECT_FALSE(vt.CursorVisible()) << where;
    }
  }
}

// A terminal that repeats (REP) is sent runs of one cell as a glyph and a
// count. libvterm, the terminal of vim and neovim, takes a run that stops one
// column short of the row's end as reaching it, so the glyph after would
// wrap to the next row. Runs stopping at every place near the end, read back
// through libvterm: each row as drawn, the rows below untouched.
TEST(FrameEncoder, RepeatedRunsEndWhereTheRowSaysInLibvterm) {
  for (int last = 70; last < 80; ++last) {
    machine::Machine pc;
    pc.SetCursorVisible(false);
    for (int column = 0; column < 80; ++column) Put(pc, column, 3, column <= last ? 'A' : 'a' + column % 26, 0x1E);
    for (int column = 0; column < 80; ++column) Put(pc, column, 4, 'z', 0x07);
    terminal::TerminalOutput output;
    output.repeat = true;
    FrameEncoder encoder(output);
    pty::VirtualTerminal vt;
    vt.Feed(encoder.Encode(ScreenOf(pc)));
    std::string row3(static_cast<std::size_t>(last + 1), 'A');
    for (int column = last + 1; column < 80; ++column) row3 += static_cast<char>('a' + column % 26);
    EXPECT_EQ(vt.Text(3), row3) << "run to column " << last;
    EXPECT_EQ(vt.Text(4), std::string(80, 'z')) << "run to column " << last;
  }
}

// Terminals draw their cursor in the foreground of the cell under it; the
// card draws it in the cell's attribute colour. The blank under the cursor
// goes out with that foreground, on a blank screen, a menu item's and a form
// field's, as the cursor moves and as the colour fades; where the terminal
// takes OSC 12 the cursor's own colour is set to it too.
TEST(FrameEncoder, TheCellUnderTheCursorHasTheCardsCursorColour) {
  for (const bool osc12 : {false, true}) {
    SCOPED_TRACE(osc12 ? "OSC 12" : "no OSC 12");
    machine::Machine pc;
    for (int column = 0; column < 80; ++column) Put(pc, column, 20, ' ', 0x0F);  // white on black
    for (int column = 20; column < 40; ++column) Put(pc, column, 12, ' ', 0x08);  // dark grey on black
    terminal::TerminalOutput output;
    output.cursorColour = osc12;
    FrameEncoder encoder(output);
    pty::VirtualTerminal vt;
    const struct {
      int column, row;
      pty::Rgb ink;
      const char* osc;
    } steps[] = {
        {21, 20, {255, 255, 255}, "\x1b]12;#ffffff\x1b\\"},
        {25, 12, {85, 85, 85}, "\x1b]12;#555555\x1b\\"},
        {26, 12, {85, 85, 85}, nullptr},  // the same colour: not set again
        {3, 20, {255, 255, 255}, "\x1b]12;#ffffff\x1b\\"},
    };
    for (const auto& step : steps) {
      pc.SetCursorColumn(step.column);
      pc.SetCursorRow(step.row);
      const std::string bytes = encoder.Encode(ScreenOf(pc));
      vt.Feed(bytes);
      EXPECT_EQ(vt.At(step.column, step.row).fg, step.ink) << step.column << "," << step.row;
      EXPECT_EQ(vt.At(step.column, step.row).glyph, U' ');
      EXPECT_EQ(bytes.find("\x1b]12;") != std::string::npos, osc12 && step.osc != nullptr) << bytes;
      if (osc12 && step.osc) { EXPECT_NE(bytes.find(step.osc), std::string::npos) << bytes; }
    }
    // A fade step of the colour under the cursor: the cursor fades with it.
    SetDac(pc, 0x3F, 32, 32, 32);  // colour 15 at half
    const std::string bytes = encoder.Encode(ScreenOf(pc));
    vt.Feed(bytes);
    EXPECT_EQ(vt.At(3, 20).fg, (pty::Rgb{130, 130, 130}));
    if (osc12) { EXPECT_NE(bytes.find("\x1b]12;#828282\x1b\\"), std::string::npos) << bytes; }
    // The cursor leaves the blank: nothing to redraw there.
    pc.SetCursorColumn(30);
    pc.SetCursorRow(12);
    const std::string moved = encoder.Encode(ScreenOf(pc));
    EXPECT_EQ(GlyphsPrinted(moved), 1) << "only the blank the cursor came to";
  }
}

// A terminal whose own cursor cannot be the card's: the cell under the card's
// cursor is underlined in its foreground, blank or not, and only that cell;
// the terminal's cursor stays hidden, though placed there; the underline
// goes with the cursor as it moves and when the program hides it.
TEST(FrameEncoder, AnUnderlinedCellStandsForTheCursorWhereAsked) {
  machine::Machine pc;
  for (int column = 0; column < 80; ++column) Put(pc, column, 20, ' ', 0x0F);  // white on black
  for (int column = 0; column < 10; ++column) Put(pc, column, 5, 'a' + column, 0x1E);  // yellow on blue
  terminal::TerminalOutput output;
  output.underlineCursor = true;
  FrameEncoder encoder(output);
  pty::VirtualTerminal vt;
  const auto underlined = [&] {
    std::vector<std::pair<int, int>> cells;
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column)
        if (vt.At(column, row).underline) cells.push_back({column, row});
    return cells;
  };
  const struct {
    int column, row;
    pty::Rgb ink;
    char32_t glyph;
  } steps[] = {
      {21, 20, {255, 255, 255}, U' '},
      {3, 5, {255, 255, 85}, U'd'},
      {4, 5, {255, 255, 85}, U'e'},
      {0, 20, {255, 255, 255}, U' '},
  };
  for (const auto& step : steps) {
    pc.SetCursorColumn(step.column);
    pc.SetCursorRow(step.row);
    vt.Feed(encoder.Encode(ScreenOf(pc)));
    EXPECT_EQ(underlined(), (std::vector<std::pair<int, int>>{{step.column, step.row}}));
    EXPECT_EQ(vt.At(step.column, step.row).fg, step.ink) << step.column << "," << step.row;
    EXPECT_EQ(vt.At(step.column, step.row).glyph, step.glyph);
    EXPECT_FALSE(vt.CursorVisible());
    EXPECT_EQ(vt.CursorColumn(), step.column);
    EXPECT_EQ(vt.CursorRow(), step.row);
  }
  EXPECT_EQ(vt.At(3, 5).fg, (pty::Rgb{255, 255, 85})) << "a cell the cursor left keeps its colours";
  EXPECT_EQ(vt.At(3, 5).bg, (pty::Rgb{0, 0, 170}));
  pc.SetCursorVisible(false);
  vt.Feed(encoder.Encode(ScreenOf(pc)));
  EXPECT_TRUE(underlined().empty());
}

// A terminal wider than the picture: the rows the program draws lose the
// shell's text beyond column 80, once.
TEST(FrameEncoder, WiderTerminalKeepsNothingOfTheShellRightOfThePicture) {
  pty::VirtualTerminal vt(100, 30);
  for (int row = 0; row < 30; ++row) vt.Feed("\x1b[" + std::to_string(row + 1) + ";1H" + std::string(100, 'x'));
  machine::Machine pc;
  pc.SetCursorVisible(false);
  terminal::TerminalOutput output;
  FrameEncoder encoder(output);
  encoder.SetTerminalSize(100, 30);
  encoder.StartOver(0, 29);
  for (int column = 0; column < 10; ++column) Put(pc, column, 3, 'a', 0x07);
  vt.Feed(encoder.Encode(ScreenOf(pc)));
  EXPECT_EQ(vt.Text(3), std::string(10, 'a') + std::string(70, 'x')) << "the shell's text in the picture's row stays";
  EXPECT_EQ(vt.Text(4), std::string(100, 'x')) << "a row not drawn is left alone";
  Put(pc, 20, 3, 'b', 0x07);
  const std::string again = encoder.Encode(ScreenOf(pc));
  EXPECT_EQ(again.find("\x1b[K"), std::string::npos) << "erased once";
  vt.Feed(again);
  EXPECT_EQ(vt.Text(3), std::string(10, 'a') + std::string(10, 'x') + "b" + std::string(59, 'x'));
  // Once the terminal's picture is lost (a resize, fg) it is erased again.
  encoder.Invalidate();
  EXPECT_NE(encoder.Encode(ScreenOf(pc)).find("\x1b[4;81H\x1b[K"), std::string::npos);
}

// TERM=vt100 and the like have no colours: bold for bright ink, reverse
// video where the background is lit, nothing where the ink is as dark as
// its background; no colour control ever.
TEST(FrameEncoder, MonochromeTerminalGetsBoldAndReverseOnly) {
  machine::Machine pc;
  pc.SetCursorVisible(false);
  const struct {
    std::uint8_t glyph, attr;
    bool shown, bold, reverse;
  } cells[] = {
      {'W', 0x0F, true, true, false},   // white: the menu's highlight
      {'g', 0x08, true, false, false},  // dark grey: the other items
      {'l', 0x07, true, false, false},  // light grey: typed text
      {'r', 0x70, true, false, true},   // black on light grey
      {'R', 0x7F, true, false, true},   // white on light grey: as lit as its background
      {'b', 0x1F, true, true, false},   // white on blue: blue is as dark as black there
      {'k', 0x01, false, false, false}, // blue on black: not seen
      {0xDB, 0x0F, true, true, true},   // a white full block: a lit cell
      {'y', 0x0E, true, true, false},   // yellow
  };
  for (std::size_t i = 0; i < std::size(cells); ++i) Put(pc, static_cast<int>(i), 5, cells[i].glyph, cells[i].attr);
  terminal::TerminalOutput output;
  output.depth = terminal::ColourDepth::kMono;
  FrameEncoder encoder(output);
  pty::VirtualTerminal vt;
  const std::string bytes = encoder.Encode(ScreenOf(pc));
  vt.Feed(bytes);
  for (std::size_t i = 0; i < std::size(cells); ++i) {
    const pty::Cell c = vt.At(static_cast<int>(i), 5);
    const char32_t want = cells[i].glyph == 0xDB || !cells[i].shown ? U' ' : cells[i].glyph;
    EXPECT_EQ(c.glyph, want) << i;
    EXPECT_EQ(c.bold, cells[i].bold) << i;
    EXPECT_EQ(c.reverse, cells[i].reverse) << i;
    EXPECT_TRUE(c.defaultFg && c.defaultBg) << i;
  }
  // Every SGR holds only 0, 1 and 7.
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos; at = bytes.find("\x1b[", at + 2)) {
    std::size_t end = at + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
    if (bytes[end] != 'm') continue;
    const std::string params = bytes.substr(at + 2, end - at - 2);
    for (char ch : params) EXPECT_TRUE(ch == '0' || ch == '1' || ch == '7' || ch == ';') << params;
  }
}

// CTerm keeps a PC attribute: a bright colour set by SGR 90-97 stays bright
// under a later 30-37, and its negative image leaves the bright bit with the
// foreground. A bright full block goes as the block itself (CTerm's bitmap
// font draws it whole), and a dark ink after a bright one with SGR 22.
TEST(FrameEncoder, CtermAttributesKeepBrightAndDarkApart) {
  machine::Machine pc;
  pc.SetCursorVisible(false);
  terminal::TerminalOutput output;
  output.depth = terminal::ColourDepth::kLinuxPalette;
  output.ctermPalette = true;
  output.pcAttributes = true;
  output.glyphs = terminal::GlyphOutput(terminal::Charset::kCp437, "IBM437");
  FrameEncoder encoder(output);
  encoder.Encode(ScreenOf(pc));
  Put(pc, 10, 3, 0xDB, 0x0F);  // a white full block
  Put(pc, 11, 3, 0xDB, 0x06);  // a brown one
  Put(pc, 12, 3, 'x', 0x07);   // light grey
  const std::string bytes = encoder.Encode(ScreenOf(pc));
  EXPECT_EQ(bytes, "\x1b[4;11H\x1b[97m\xdb\x1b[22;33m\xdb\x1b[22;37mx") << bytes;
}

}  // namespace

namespace {

// A look after a change reads what the CRT shows: a written cell, a DAC entry
// a cell uses (the fade's case, the cells not read again), one no cell uses;
// and it tells the rows that changed, no more.
TEST(CellsSeen, EachLookShowsWhatChangedSinceTheLastOne) {
  machine::Machine pc;
  terminal::CellsSeen seen;
  terminal::Screen shown;
  terminal::Rows rows = 0;
  auto look = [&] {
    rows = 0;
    return seen.Update(shown, pc, rows);
  };
  EXPECT_TRUE(look());  // the first look reads every row
  EXPECT_EQ(rows, terminal::kEveryRow);
  Put(pc, 3, 2, 'A', 0x1E);  // yellow on blue
  EXPECT_TRUE(look());
  EXPECT_EQ(rows, 1u << 2);
  const terminal::Cell& a = shown.cells[2 * 80 + 3];
  EXPECT_EQ(a.glyph, U'A');
  EXPECT_FALSE(look());
  EXPECT_EQ(rows, 0u);

  SetDac(pc, 1, 63, 0, 0);  // attribute colour 1 is DAC entry 1: the blue turns red
  EXPECT_TRUE(look());
  EXPECT_EQ(rows, 1u << 2);
  EXPECT_EQ(a.bg.r, 255);
  EXPECT_EQ(a.bg.g, 0);
  EXPECT_EQ(a.bg.b, 0);
  EXPECT_EQ(shown.cells[0].bg.r, 0);  // a grey-on-black blank keeps its black

  SetDac(pc, 5, 63, 63, 63);  // magenta, which no cell shows
  EXPECT_FALSE(look());
  EXPECT_EQ(rows, 0u);

  Put(pc, 3, 2, 'A', 0x1E);  // written again, the same: the row is read, nothing changed
  EXPECT_FALSE(look());
  Put(pc, 3, 2, 'B', 0x1E);
  Put(pc, 79, 24, 'C', 0x07);
  EXPECT_TRUE(look());
  EXPECT_EQ(rows, 1u << 2 | 1u << 24);
  EXPECT_EQ(a.glyph, U'B');
  EXPECT_EQ(a.bg.r, 255);
  EXPECT_EQ(a.known, true);
  EXPECT_EQ(shown.cells[24 * 80 + 79].glyph, U'C');

  pc.SetCursorColumn(10);
  EXPECT_TRUE(look());
  EXPECT_EQ(rows, 0u);
  EXPECT_EQ(shown.cursorColumn, 10);
}

}  // namespace
