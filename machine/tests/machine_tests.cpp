#include <gtest/gtest.h>

#include "machine/machine.h"

namespace {
using machine::Machine;

// The five register settings that map plane 2 linearly at A0000h.
void OpenPlane2(Machine& pc) {
  pc.OutWord(0x3C4, 0x0402);
  pc.OutWord(0x3C4, 0x0704);
  pc.OutWord(0x3CE, 0x0204);
  pc.OutWord(0x3CE, 0x0005);
  pc.OutWord(0x3CE, 0x0406);
}

void ClosePlane2(Machine& pc) {
  pc.OutWord(0x3CE, 0x0104);
  pc.OutWord(0x3CE, 0x0E06);
  pc.OutWord(0x3CE, 0x1005);
  pc.OutWord(0x3C4, 0x0302);
  pc.OutWord(0x3C4, 0x0304);
}

TEST(Dac, PowerOnTextColoursThroughAttributePalette) {
  Machine pc;
  // Register levels 2Ah, 15h and 3Fh reach the monitor as AAh, 55h and FFh.
  struct Case { int colour; std::uint8_t r, g, b; } cases[] = {
      {0, 0, 0, 0}, {1, 0, 0, 0xAA}, {6, 0xAA, 0x55, 0}, {7, 0xAA, 0xAA, 0xAA},
      {8, 0x55, 0x55, 0x55}, {12, 0xFF, 0x55, 0x55}, {14, 0xFF, 0xFF, 0x55}, {15, 0xFF, 0xFF, 0xFF}};
  for (const auto& c : cases) {
    const render::Rgb rgb = pc.ColourOf(c.colour);
    EXPECT_EQ(rgb.r, c.r) << "colour " << c.colour;
    EXPECT_EQ(rgb.g, c.g) << "colour " << c.colour;
    EXPECT_EQ(rgb.b, c.b) << "colour " << c.colour;
  }
}

TEST(Dac, ReadSequenceWithWriteIndexOneStillReadsFromZero) {
  Machine pc;
  std::array<std::uint8_t, 768> values;
  for (int i = 0; i < 768; ++i) values[i] = static_cast<std::uint8_t>((i * 7) & 63);
  pc.dac.Load(values);
  pc.Out(0x3C7, 0);
  pc.Out(0x3C8, 1);
  for (int i = 0; i < 768; ++i) ASSERT_EQ(pc.In(0x3C9), values[i]) << "byte " << i;
}

TEST(Dac, WriteSequenceSetsRegistersInOrderKeepingSixBits) {
  Machine pc;
  pc.Out(0x3C7, 0);
  pc.Out(0x3C8, 0);
  for (int i = 0; i < 768; ++i) pc.Out(0x3C9, static_cast<std::uint8_t>(i));
  for (int i = 0; i < 768; ++i) ASSERT_EQ(pc.dac.Registers()[i], i & 63) << "byte " << i;
}

TEST(Dac, WriteIndexRestartsTriple) {
  Machine pc;
  pc.Out(0x3C8, 5);
  pc.Out(0x3C9, 10);  // red of 5, then a new index abandons the triple
  pc.Out(0x3C8, 9);
  pc.Out(0x3C9, 1);
  pc.Out(0x3C9, 2);
  pc.Out(0x3C9, 3);
  pc.Out(0x3C9, 4);  // counts on into register 10
  EXPECT_EQ(pc.dac.Registers()[15], 10);
  EXPECT_EQ(pc.dac.Registers()[27], 1);
  EXPECT_EQ(pc.dac.Registers()[29], 3);
  EXPECT_EQ(pc.dac.Registers()[30], 4);
}

TEST(Window, FontPlaneReachedOnlyWhileOpened) {
  Machine pc;
  const std::uint8_t glyphA = pc.FontByte('A', 5);
  ASSERT_NE(glyphA, 0) << "power-on font holds the VGA's own glyphs";
  EXPECT_EQ(pc.FontByte('A', 20), 0) << "unused scan lines are zero";

  // Text mode: nothing answers at A0000h, a copy there never reaches the font.
  for (int i = 0; i < 8192; ++i) pc.MemWrite(0xA0000 + i, 0x55);
  EXPECT_EQ(pc.FontByte('A', 5), glyphA);
  EXPECT_EQ(pc.MemRead(0xA0000 + 'A' * 32 + 5), 0xFF);

  OpenPlane2(pc);
  EXPECT_EQ(pc.MemRead(0xA0000 + 'A' * 32 + 5), glyphA);
  pc.MemWrite(0xA0000 + 'B' * 32 + 3, 0x81);
  pc.MemWrite(0xA0000 + 'B' * 32 + 4, 0x42);  // odd offsets too: no odd/even split
  EXPECT_EQ(pc.FontByte('B', 3), 0x81);
  EXPECT_EQ(pc.FontByte('B', 4), 0x42);
  pc.MemWrite(0xB8000, 'Z');  // the text window is gone meanwhile
  EXPECT_EQ(pc.CharAt(1, 1), ' ');

  ClosePlane2(pc);
  pc.MemWrite(0xB8000, 'Z');
  pc.MemWrite(0xB8001, 0x1E);
  EXPECT_EQ(pc.CharAt(1, 1), 'Z');
  EXPECT_EQ(pc.AttrAt(1, 1), 0x1E);
  EXPECT_EQ(pc.MemRead(0xB8000), 'Z');
  EXPECT_EQ(pc.MemRead(0xB8001), 0x1E);
  EXPECT_EQ(pc.FontByte('B', 3), 0x81) << "text writes leave plane 2 alone";
  EXPECT_EQ(pc.MemRead(0xA0000), 0xFF);
}

// A copy of 8192 bytes into A0000h and back out again is the font plane's
// linear view only with all five settings in place; the card's own decoding
// breaks it in a different way for each one left out.
TEST(Window, LinearFontViewNeedsAllFiveSettings) {
  struct Setting { const char* name; std::uint16_t port, word; };
  const Setting settings[] = {
      {"map mask", 0x3C4, 0x0402},      {"memory mode", 0x3C4, 0x0704},
      {"read map select", 0x3CE, 0x0204}, {"graphics mode", 0x3CE, 0x0005},
      {"miscellaneous", 0x3CE, 0x0406}};
  auto linearCopyWorks = [](Machine& pc) {
    bool ok = true;
    for (int i = 0; i < 8192; ++i) pc.MemWrite(0xA0000 + i, static_cast<std::uint8_t>(i * 13 + 1));
    for (int i = 0; i < 8192 && ok; ++i) {
      const auto v = static_cast<std::uint8_t>(i * 13 + 1);
      ok = pc.planes.Read(2, i) == v && pc.MemRead(0xA0000 + i) == v;
    }
    return ok;
  };
  {
    Machine pc;
    for (const auto& s : settings) pc.OutWord(s.port, s.word);
    EXPECT_TRUE(linearCopyWorks(pc));
  }
  for (std::size_t left = 0; left < 5; ++left) {
    Machine pc;
    for (std::size_t i = 0; i < 5; ++i)
      if (i != left) pc.OutWord(settings[i].port, settings[i].word);
    EXPECT_FALSE(linearCopyWorks(pc)) << "without " << settings[left].name;
  }
}

TEST(Bios, DisplayCombinationAndModeQueries) {
  Machine pc;
  machine::Registers r;
  r.ax = 0x1A00;
  pc.Int10(r);
  EXPECT_EQ(r.al(), 0x1A);
  EXPECT_EQ(r.bx & 0xFF, 0x08);
  pc.displayCode = 0x07;
  pc.videoMode = 0x13;
  r = {};
  r.ax = 0x1A00;
  pc.Int10(r);
  EXPECT_EQ(r.bx & 0xFF, 0x07);
  r = {};
  r.ax = 0x0F00;
  pc.Int10(r);
  EXPECT_EQ(r.al(), 0x13);
  EXPECT_EQ(r.ah(), 80);
}

TEST(Bios, TeletypeKeepsCellAttributeAndScrollsOnLastRow) {
  Machine pc;
  pc.MemWrite(0xB8000 + 1, 0x4E);
  machine::Registers r;
  r.ax = 0x0E00 | 'x';
  pc.Int10(r);
  EXPECT_EQ(pc.CharAt(1, 1), 'x');
  EXPECT_EQ(pc.AttrAt(1, 1), 0x4E);
  pc.MemWrite(0xB8000 + 2 * 80, 'y');  // row 2
  pc.SetCursorRow(24);
  pc.SetCursorColumn(3);
  r.ax = 0x0E0A;
  pc.Int10(r);
  EXPECT_EQ(pc.CursorRow(), 24);
  EXPECT_EQ(pc.CharAt(1, 1), 'y') << "screen moved up a row";
  r.ax = 0x0E07;
  pc.Int10(r);
  EXPECT_EQ(pc.Bells(), 1u);
}

// A host keeps what a terminal showed before the program in the cells not
// yet written: the power-on blanks count as unwritten, a write through the
// window marks its cell, a whole-screen scroll moves the marks with the rows.
TEST(Bios, WrittenCellsAndScrollsOfTheWholeScreen) {
  Machine pc;
  for (int cell = 0; cell < 2000; ++cell) ASSERT_FALSE(pc.planes.Written(cell)) << cell;
  pc.MemWrite(0xB8000 + (3 * 80 + 5) * 2 + 1, 0x1F);  // attribute only, row 4 column 6
  EXPECT_TRUE(pc.planes.Written(3 * 80 + 5));
  EXPECT_FALSE(pc.planes.Written(3 * 80 + 6));

  machine::Registers r;
  r.ax = 0x0602;  // two rows up, the whole screen
  r.bx = 0x0700;
  r.cx = 0x0000;
  r.dx = 0x184F;
  pc.Int10(r);
  EXPECT_EQ(pc.ScreenScrolls(), 2u);
  EXPECT_TRUE(pc.planes.Written(1 * 80 + 5));
  EXPECT_FALSE(pc.planes.Written(3 * 80 + 5));
  EXPECT_FALSE(pc.planes.Written(24 * 80)) << "a row scrolled in is not the program's yet";

  r.ax = 0x0601;  // a window that is not the whole screen: its cells are written, no scroll counted
  r.cx = 0x0000;
  r.dx = 0x1827;
  pc.Int10(r);
  EXPECT_EQ(pc.ScreenScrolls(), 2u);
  EXPECT_TRUE(pc.planes.Written(24 * 80));
  EXPECT_FALSE(pc.planes.Written(24 * 80 + 40));

  r.ax = 0x0600;  // AL=0 clears: no scroll
  r.dx = 0x184F;
  pc.Int10(r);
  EXPECT_EQ(pc.ScreenScrolls(), 2u);
  EXPECT_TRUE(pc.planes.Written(24 * 80 + 79));

  pc.SetCursorRow(24);
  r.ax = 0x0E0A;  // teletype line feed on the last row
  pc.Int10(r);
  EXPECT_EQ(pc.ScreenScrolls(), 3u);
  EXPECT_FALSE(pc.planes.Written(24 * 80 + 79));
}

TEST(Ports, LogRecordsEveryAccessInOrder) {
  Machine pc;
  pc.logPorts = true;
  pc.OutWord(0x3C4, 0x0402);
  pc.Out(0x3C8, 3);
  (void)pc.In(0x3C9);
  using machine::PortAccess;
  const std::vector<PortAccess> expected = {
      {PortAccess::kOutWord, 0x3C4, 0x0402}, {PortAccess::kOut, 0x3C8, 3}, {PortAccess::kIn, 0x3C9, 0}};
  EXPECT_EQ(pc.portLog, expected);
}

}  // namespace

// The BIOS moves the cells with the CPU, through the window as the card is
// set up: with the map mask left on all four planes a moved character lands
// in the font's plane 2 as well, and with the window moved to A0000h nothing
// at B8000h answers, so nothing moves.
TEST(Bios, ScrollMovesTheCellsThroughTheWindowAsItIsSetUp) {
  machine::Registers r;
  r.ax = 0x0601;  // one row up, the whole screen
  r.bx = 0x0700;
  r.cx = 0x0000;
  r.dx = 0x184F;
  {
    Machine pc;
    pc.MemWrite(0xB8000 + (1 * 80 + 2) * 2, 'Q');      // row 2, column 3
    pc.MemWrite(0xB8000 + (1 * 80 + 2) * 2 + 1, 0x4E);
    const std::uint8_t fontByte = pc.planes.Read(2, 2 * 2);
    pc.Int10(r);
    EXPECT_EQ(pc.CharAt(3, 1), 'Q');
    EXPECT_EQ(pc.AttrAt(3, 1), 0x4E);
    EXPECT_EQ(pc.planes.Read(2, 2 * 2), fontByte) << "map mask 03h keeps the font";
  }
  {
    Machine pc;
    pc.MemWrite(0xB8000 + (1 * 80 + 2) * 2, 'Q');
    pc.MemWrite(0xB8000 + (1 * 80 + 2) * 2 + 1, 0x4E);
    pc.Out(0x3C4, 0x02);
    pc.Out(0x3C5, 0x0F);
    pc.Int10(r);
    EXPECT_EQ(pc.CharAt(3, 1), 'Q');
    EXPECT_EQ(pc.planes.Read(2, 2 * 2), 'Q') << "even bytes reach plane 2 too";
    EXPECT_EQ(pc.planes.Read(3, 2 * 2), 0x4E) << "odd bytes reach plane 3 too";
  }
  {
    Machine pc;
    pc.MemWrite(0xB8000 + (1 * 80 + 2) * 2, 'Q');
    pc.Out(0x3CE, 0x06);
    pc.Out(0x3CF, 0x06);  // memory map 1: A0000h-AFFFFh
    pc.Int10(r);
    EXPECT_EQ(pc.planes.Read(0, (1 * 80 + 2) * 2), 'Q') << "nothing moved";
    EXPECT_EQ(pc.planes.Read(0, 2 * 2), ' ');
  }
}

// Windows the video BIOS's scroll (AH=06h) is given with CX the upper left
// and DX the lower right corner: one inverted holds no cell and changes
// nothing, cleared (AL=0) or scrolled; a corner beyond the screen is taken
// onto its last row and column.
TEST(Bios, ScrollOfInvertedOrOversizedWindows) {
  auto charOf = [](int row, int column) { return static_cast<std::uint8_t>('!' + (row * 7 + column) % 90); };
  const struct {
    const char* name;
    std::uint16_t ax, cx, dx;
    bool changes;
  } cases[] = {
      {"right before left", 0x0601, 0x0A0A, 0x1402, false},
      {"bottom above top", 0x0601, 0x0A0A, 0x0514, false},
      {"both inverted", 0x0601, 0x184F, 0x0000, false},
      {"inverted, cleared with AL=0", 0x0600, 0x0005, 0x1802, false},
      {"inverted by one column", 0x0603, 0x0001, 0x1800, false},
      {"top below the screen", 0x0601, 0x1E00, 0x1F4F, false},
      {"left beyond the screen", 0x0601, 0x0055, 0x18FF, false},
      {"lower right corner beyond the screen: the whole screen", 0x0601, 0x0000, 0xFFFF, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Machine pc;
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column) {
        pc.MemWrite(0xB8000 + (row * 80 + column) * 2, charOf(row, column));
        pc.MemWrite(0xB8000 + (row * 80 + column) * 2 + 1, 0x1E);
      }
    machine::Registers r;
    r.ax = c.ax;
    r.bx = 0x4700;
    r.cx = c.cx;
    r.dx = c.dx;
    pc.Int10(r);
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column) {
        std::uint8_t ch = charOf(row, column), attr = 0x1E;
        if (c.changes) {
          ch = row < 24 ? charOf(row + 1, column) : ' ';
          attr = row < 24 ? 0x1E : 0x47;
        }
        ASSERT_EQ(pc.CharAt(column + 1, row + 1), ch) << "row " << row << ", column " << column;
        ASSERT_EQ(pc.AttrAt(column + 1, row + 1), attr) << "row " << row << ", column " << column;
      }
  }
}
