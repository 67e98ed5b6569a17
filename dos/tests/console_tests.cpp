/*
 * Checks the console writer, line input, key and delay calls, standard output and the screen
 * painter on a headless machine. A typical test builds a fresh ProgramFixture, prepares keys,
 * video memory or host hooks, runs a lambda as the program through Exec, then reads back the
 * picture, cursor, bells and the host's records. Keys must be queued before Exec, or by
 * onKeyWanted, since a wait that finds none ends the run. Positions count from 1 in gotoxy, Row,
 * CharAt and AttrAt but from 0 in CursorColumn and CursorRow, hence the + 1 in some expectations.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "dos/console.h"
#include "dos/screen.h"
#include "dos/stdout.h"
#include "dos/tests/fixture.h"
#include "dos/textfile.h"
#include "tests/support/temp_dir.h"

namespace {
using namespace dos;

// Positions count from 1. rowText is read from the start row even when the bytes have moved the
// cursor to another one.
struct WriterCase {
  const char* name;
  int startColumn, startRow;
  std::string bytes;
  int column, row;           // cursor afterwards
  std::string rowText;       // columns 1-6 of the start row afterwards
  unsigned beeps;
};

// For "a\nb" from column 3, a leaves the cursor at column 4, the line feed keeps that column, b
// lands in row 4 and the cursor ends at 5. Strings holding a zero are given their length, as a
// bare literal would end at it.
TEST(ConsoleWriter, ControlBytesAndDrawnBytes) {
  const WriterCase cases[] = {
      {"plain", 1, 3, "abc", 4, 3, "abc   ", 0},
      {"bell sounds, draws nothing", 1, 3, std::string("a\ab"), 3, 3, "ab    ", 1},
      {"back-space moves left", 1, 3, "abc\bX", 4, 3, "abX   ", 0},
      {"back-space stops at column 1", 1, 3, "\b\bQ", 2, 3, "Q     ", 0},
      {"line feed only goes down", 3, 3, "a\nb", 5, 4, "  a   ", 0},
      {"carriage return to column 1", 3, 3, "ab\rZ", 2, 3, "Z ab  ", 0},
      {"zero is drawn", 1, 3, std::string("a\0b", 3), 4, 3, std::string("a\0b   ", 6), 0},
      {"tab, 11, 12, 27 are drawn", 1, 3, "\t\v\f\x1b", 5, 3, "\t\v\f\x1b  ", 0},
  };
  for (const auto& c : cases) {
    ProgramFixture f;
    f.Exec([&] {
      gotoxy(c.startColumn, c.startRow);
      for (char b : c.bytes) putch(static_cast<unsigned char>(b));
    });
    EXPECT_EQ(f.pc.CursorColumn() + 1, c.column) << c.name;
    EXPECT_EQ(f.pc.CursorRow() + 1, c.row) << c.name;
    EXPECT_EQ(f.Row(c.startRow, 1, 6), c.rowText) << c.name;
    EXPECT_EQ(f.pc.Bells(), c.beeps) << c.name;
  }
}

TEST(ConsoleWriter, EmptyTextDrawsNothingAndLeavesTheCursor) {
  ProgramFixture f;
  f.Exec([] {
    gotoxy(5, 3);
    EXPECT_EQ(cprintf("%s", ""), 0);
  });
  EXPECT_EQ(f.pc.CursorColumn(), 4);
  EXPECT_EQ(f.pc.CursorRow(), 2);
  EXPECT_EQ(f.Row(3), std::string(80, ' '));
}

// x and y fill columns 79 and 80 of row 25. Going on past column 80 scrolls the screen, so they
// end up in row 24 and z opens the new row 25.
TEST(ConsoleWriter, WrapsAtColumn80AndScrollsBelowRow25InCurrentAttribute) {
  ProgramFixture f;
  f.Exec([] {
    gotoxy(1, 1);
    cprintf("top");
    gotoxy(1, 2);
    cprintf("two");
    textbackground(1);
    textcolor(14);
    gotoxy(79, 25);
    cprintf("xyz");
  });
  EXPECT_EQ(f.Row(24, 79, 80), "xy") << "row 25 moved up to 24";
  EXPECT_EQ(f.Row(25, 1, 2), "z ");
  // Column 5 was never written, so it shows the scroll's fill: background 1 * 16 + colour 14 =
  // 0x1E.
  EXPECT_EQ(f.pc.AttrAt(5, 25), 0x1E) << "new row blank in the current attribute";
  EXPECT_EQ(f.Row(1), "two" + std::string(77, ' ')) << "row 2 moved up to 1, row 1 gone";
  EXPECT_EQ(f.pc.CursorColumn(), 1);
  EXPECT_EQ(f.pc.CursorRow(), 24);
}

TEST(Console, ColoursGotoxyAndClear) {
  ProgramFixture f;
  f.Exec([] {
    textcolor(0x8F | 0x30);  // only foreground and blink are taken
    textbackground(0x0D);    // low three bits
    // 0x8F | 0x30 is 0xBF, of which 0x8F is kept; 0x0D gives background 5, or 0x50. Together they
    // make 0xDF.
    EXPECT_EQ(Current().attribute, 0xDF);
    gotoxy(10, 5);
    gotoxy(81, 5);  // off the screen: ignored
    gotoxy(10, 0);
    EXPECT_EQ(wherex(), 10);
    EXPECT_EQ(wherey(), 5);
    clrscr();
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
  });
  // The clear reaches the last cell and fills with the whole attribute, blink bit included.
  EXPECT_EQ(f.pc.AttrAt(80, 25), 0xDF);
}

TEST(Console, StartsWithAttributeUnderCursorLessBlink) {
  ProgramFixture f;
  // A cell is two bytes, character then attribute, so the + 1 picks the attribute of column 5, row
  // 3. It has to be set before Exec, because the program takes its attribute when it starts: 0x9C
  // without bit 7 is 0x1C.
  f.pc.MemWrite(0xB8000 + (2 * 80 + 4) * 2 + 1, 0x9C);
  f.pc.SetCursorRow(2);
  f.pc.SetCursorColumn(4);
  f.Exec([] { EXPECT_EQ(Current().attribute, 0x1C); });
}

// n is the size put in buffer[0]. In keys, a 0 and the code after it form one extended key, such
// as 0, 75 for left.
struct CgetsCase {
  const char* name;
  int n;
  std::vector<std::uint8_t> keys;  // Enter appended
  std::string stored;
  std::string screen;  // columns 1-6 of row 1
};

// n counts the closing zero too, so n = 4 stores three characters. With n = 3 and keys a, b, c, 8,
// d, the c is refused, 8 removes b and d takes its place: "ad".
TEST(Cgets, EditingRules) {
  const CgetsCase cases[] = {
      {"empty", 5, {}, "", "      "},
      {"n-1 limit", 4, {'a', 'b', 'c', 'd', 'e'}, "abc", "abc   "},
      {"backspace erases with blank", 5, {'a', 'b', 8, 'c'}, "ac", "ac    "},
      {"left erases like backspace", 5, {'a', 'b', 0, 75}, "a", "a     "},
      {"backspace on empty does nothing", 5, {8, 0, 75, 'x'}, "x", "x     "},
      {"other extended keys ignored", 5, {'a', 0, 77, 0, 72, 0, 59, 'b'}, "ab", "ab    "},
      {"control codes stored and echoed", 6, {9, 27, 1}, "\t\x1b\x01", "\t\x1b\x01   "},
      {"key after limit ignored, erase frees room", 3, {'a', 'b', 'c', 8, 'd'}, "ad", "ad    "},
      {"n = 1 takes nothing", 1, {'a', 'b'}, "", "      "},
      {"n = 0 takes nothing", 0, {'a', 'b'}, "", "      "},
  };
  for (const auto& c : cases) {
    ProgramFixture f;
    for (auto k : c.keys) f.pc.keyboard().Push(k);
    // Enter ends the input in every case, also where the limit lets nothing in and the earlier
    // keys are passed over.
    f.pc.keyboard().Push(13);
    char buffer[100] = {};
    char* result = nullptr;
    f.Exec([&] {
      gotoxy(1, 1);
      buffer[0] = static_cast<char>(c.n);
      result = cgets(buffer);
    });
    // The buffer holds the limit in byte 0, the stored length in byte 1 and the text from byte 2,
    // which is where the result points.
    EXPECT_EQ(result, buffer + 2) << c.name;
    EXPECT_EQ(std::string(buffer + 2), c.stored) << c.name;
    EXPECT_EQ(static_cast<int>(buffer[1]), static_cast<int>(c.stored.size())) << c.name;
    EXPECT_EQ(f.Row(1, 1, 6), c.screen) << c.name;
    EXPECT_EQ(f.pc.CursorColumn(), static_cast<int>(c.stored.size())) << c.name << ": Enter is not echoed";
  }
}

// Ctrl+J is a character like any other: stored, and echoed through the console
// writer, where 10 goes down a row; on row 25 that scrolls the screen.
TEST(Cgets, CtrlJStoredAndItsEchoGoesDownARow) {
  ProgramFixture f;
  f.pc.keyboard().Push({'a', 10, 'b', 13});
  // A limit of 5 leaves room for four characters, so all three are taken.
  char buffer[8] = {5};
  f.Exec([&] {
    gotoxy(3, 25);
    cgets(buffer);
  });
  EXPECT_EQ(std::string(buffer + 2), "a\nb");
  EXPECT_EQ(buffer[1], 3);
  EXPECT_EQ(f.Row(24, 3, 4), "a ") << "moved up by the scroll";
  // The line feed keeps column 4, where a had left the cursor, so b is drawn there and the cursor
  // ends at column 5.
  EXPECT_EQ(f.Row(25, 3, 5), " b ");
  EXPECT_EQ(f.pc.CursorColumn() + 1, 5);
  EXPECT_EQ(f.pc.CursorRow() + 1, 25);
}

TEST(Getch, WaitsOnHostOnlyWhenQueueEmptyAndDelayGoesToHost) {
  ProgramFixture f;
  f.pc.keyboard().Push({'a', 0, 72});
  int got[3] = {};
  // Only the fourth getch finds the queue empty, so this runs once and keyWaits ends at 1.
  f.host.onKeyWanted = [&] { f.pc.keyboard().Push('z'); };
  f.Exec([&] {
    got[0] = getch();
    got[1] = getch();
    got[2] = getch();
    EXPECT_EQ(getch(), 'z');
    delay(70000);  // the 16-bit argument
    delay(12);
  });
  EXPECT_EQ(got[0], 'a');
  EXPECT_EQ(got[1], 0);
  EXPECT_EQ(got[2], 72);
  EXPECT_EQ(f.host.keyWaits, 1u);
  // 70000 & 0xFFFF is 4464, so the clock below reads 4476 ms.
  EXPECT_EQ(f.host.delays, (std::vector<unsigned>{70000 & 0xFFFF, 12}));
  EXPECT_EQ(f.pc.ClockMs(), (70000u & 0xFFFF) + 12);
}

TEST(Stdout, OnScreenThroughTeletype) {
  ProgramFixture f;
  f.pc.MemWrite(0xB8000 + (2 * 80) * 2 + 1, 0x4E);  // row 3 column 1 red background
  f.Exec([] {
    gotoxy(3, 2);
    // This colour must not show: the teletype keeps each cell's attribute, so the text stays 0x07.
    textcolor(1);
    dos::printf("ab\ncd\te%c", '\a');
  });
  EXPECT_EQ(f.Row(2, 3, 4), "ab");
  EXPECT_EQ(f.Row(3, 1, 10), "cd      e ") << "line feed as CR LF, tab to column 9";
  EXPECT_EQ(f.pc.AttrAt(1, 3), 0x4E) << "characters keep their cell's attribute";
  EXPECT_EQ(f.pc.AttrAt(3, 2), 0x07);
  EXPECT_EQ(f.pc.Bells(), 1u);
  EXPECT_TRUE(f.host.stdoutBytes.empty());
}

TEST(Stdout, RedirectedGoesToHostBufferedAndNeverToScreen) {
  ProgramFixture f;
  f.host.stdoutIsScreen = false;
  // A starting value no correct run gives, so the 0 expected below proves the lambda stored it.
  std::size_t seenDuringRun = 99;
  f.Exec([&] {
    dos::printf("\n\thello");
    seenDuringRun = f.host.stdoutBytes.size();
  });
  EXPECT_EQ(seenDuringRun, 0u) << "held in the buffer";
  EXPECT_EQ(f.host.stdoutBytes, "\n\thello") << "flushed at the end of the program";
  EXPECT_EQ(f.Row(1, 1, 8), "        ");
  EXPECT_EQ(f.Row(2, 1, 8), "        ");
}

TEST(Stdout, ExitFlushesAndGivesStatus) {
  ProgramFixture f;
  f.host.stdoutIsScreen = false;
  const int status = f.Exec([] {
    dos::printf("bye");
    dos::exit(3);
  });
  EXPECT_EQ(status, 3);
  EXPECT_EQ(f.host.stdoutBytes, "bye");
}

// However the run ends, what the program printed reaches the redirected output:
// its own exit, an end forced by the host from inside a wait, a fault.
TEST(Stdout, RedirectedTextKeptHoweverTheRunEnds) {
  // The text is far shorter than a 512-byte block, so it can reach the host only through the flush
  // at the end of the run.
  struct Case { const char* name; bool hostEndsRun; void (*end)(); } cases[] = {
      {"exit", false, [] { dos::exit(2); }},
      {"host ends it in a wait", true, [] { getch(); }},
      {"no keys left in a test", false, [] { getch(); }},
      {"fault", false, [] { throw std::runtime_error("fault"); }},
  };
  for (const auto& c : cases) {
    ProgramFixture f;
    f.host.stdoutIsScreen = false;
    if (c.hostEndsRun) f.host.onKeyWanted = [] { throw dos::ProgramExit{129}; };
    // Some ends may leave Exec as an exception; it is dropped here, since only the output counts.
    try {
      f.Exec([&] {
        dos::printf("printed before the end");
        c.end();
      });
    } catch (...) {
    }
    EXPECT_EQ(f.host.stdoutBytes, "printed before the end") << c.name;
  }
}

// A terminal that hangs up during the wait owed before standard output's
// last bytes: the host writes them and then ends the run from there. The run
// still ends with the status of the way it was ending, the bytes written
// once, and the open file closed with its text.
TEST(Stdout, HostEndingTheRunWhileItEndsGivesAStatus) {
  // The bytes are recorded before the throw, as a host that has written them and then ends the
  // run. Its 129 must not replace the status already decided.
  struct HangingUp : headless::HeadlessHost {
    using HeadlessHost::HeadlessHost;
    void WriteStdout(const char* data, std::size_t size) override {
      HeadlessHost::WriteStdout(data, size);
      throw dos::ProgramExit{129};
    }
  };
  const struct {
    const char* name;
    void (*end)();
    int status;
  } cases[] = {
      {"the program returns", [] {}, 0},
      {"exit()", [] { dos::exit(3); }, 3},
      {"the host ends it in a wait", [] { throw dos::ProgramExit{130}; }, 130},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir dir;
    machine::Machine pc;
    HangingUp host(pc);
    host.stdoutIsScreen = false;
    host.workingDirectory = dir.path.string();
    // No case expects -1, so a run that gives no status cannot pass.
    int status = -1;
    EXPECT_NO_THROW(status = dos::RunProgram(pc, host, [&] {
      // The file is left open on purpose: RunProgram has to close it even though the host throws
      // during the flush. Text mode turns \n into \r\n.
      dos::File* f = dos::fopen("out.txt", "wt");
      dos::fprintf(f, "kept\n");
      dos::printf("last words");
      c.end();
    }));
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(host.stdoutBytes, "last words");
    EXPECT_EQ(dir.Read("out.txt"), "kept\r\n");
  }
}

// Letters repeat every 26 cells and attributes every 128, so a cell painted in the wrong place
// shows. Bit 7 stays clear here.
ScreenImage Pattern() {
  ScreenImage img;
  for (int n = 0; n < 2000; ++n) {
    img.bytes[2 * n] = static_cast<std::uint8_t>('A' + n % 26);
    img.bytes[2 * n + 1] = static_cast<std::uint8_t>(n % 128);
  }
  return img;
}

TEST(DrawScreen, PaintsCellsUpTo1998AndNeverScrolls) {
  ProgramFixture f;
  ScreenImage img = Pattern();
  img.bytes[2 * 1999] = 'X';
  img.bytes[2 * 1999 + 1] = 0x4E;
  img.bytes[2 * 1998 + 1] = 0x0F;
  // Codes the writer draws; 7, 8, 10 and 13 would act on the bell or cursor instead.
  const std::uint8_t drawn[] = {0, 9, 11, 12, 27};
  for (int i = 0; i < 5; ++i) img.bytes[2 * (100 + i)] = drawn[i];
  img.bytes[2 * 200 + 1] = 0xC5;  // blink bit set
  f.Exec([&] {
    textbackground(2);
    textcolor(3);
    DrawScreen(img);
    EXPECT_EQ(Current().attribute, 0x0F);
  });
  for (int n = 0; n < 1999; ++n) {
    const int col = n % 80 + 1, row = n / 80 + 1;
    std::uint8_t ch = img.bytes[2 * n], at = img.bytes[2 * n + 1] & 0x7F;
    ASSERT_EQ(f.pc.CharAt(col, row), ch) << "cell " << n;
    ASSERT_EQ(f.pc.AttrAt(col, row), at) << "cell " << n;
  }
  EXPECT_EQ(f.pc.AttrAt(41, 3), 0x45) << "cell 200 without bit 7";
  EXPECT_EQ(f.pc.CharAt(80, 25), ' ') << "cell 1999 as the clear left it";
  // The clear ran in the colours set before DrawScreen: 2 * 16 + 3 = 0x23.
  EXPECT_EQ(f.pc.AttrAt(80, 25), 0x23);
  // Counted from 0, this is column 80 of row 25, the one cell not painted.
  EXPECT_EQ(f.pc.CursorColumn(), 79);
  EXPECT_EQ(f.pc.CursorRow(), 24);
}

}  // namespace
