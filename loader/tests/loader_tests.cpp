/*
 * Plays the whole loader on a test machine and compares row 18 at every wait with a script worked
 * out separately from the expected frames. LoaderRun's hook records each wait as its length,
 * characters, attributes, cursor and active font; Script produces the same kind of list from a
 * small model of the row. Both lists are turned into text and compared entry by entry, so a wrong
 * order, colour or delay shows up at the exact wait. Further tests cover what the run leaves
 * behind, the signature output, untouched keys and a display without VGA colour.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "dos/tests/fixture.h"
#include "loader/loader.h"
#include "loader/tests/expected.h"
#include "loader_assets.h"

namespace {
using expected::Print;

constexpr int kFirstColumn = 17;  // the left dots, the gap 20-51, the right dots
constexpr int kLastColumn = 54;
constexpr std::uint8_t kDot = 250;

// Row 18 as it stands at one wait: characters and attributes of columns
// 17-54, the cursor, and which font plane 2 holds ('V' the VGA's, 'L' the
// loader's).
struct Wait {
  unsigned ms;
  std::string text;
  std::string attrs;
  std::optional<std::pair<int, int>> cursor;  // column, row; unset: not checked
  char font;
};

// Gives both sides one printable form, so that a mismatch can be read in the test output: dots
// become '.', zero characters '@', and each attribute two hex digits, with dark grey on black as
// 08.
std::string Show(const Wait& w, bool withCursor) {
  std::string s = std::to_string(w.ms) + " |";
  for (char c : w.text) {
    const auto u = static_cast<std::uint8_t>(c);
    s += u == kDot ? '.' : u == 0 ? '@' : c;
  }
  s += "| ";
  for (char a : w.attrs) {  // the whole attribute: the background must stay black
    const auto u = static_cast<std::uint8_t>(a);
    s += "0123456789ABCDEF"[u >> 4];
    s += "0123456789ABCDEF"[u & 15];
  }
  if (withCursor && w.cursor) s += " at " + std::to_string(w.cursor->first) + "," + std::to_string(w.cursor->second);
  return s + " font " + w.font;
}

// The script, played on a model of row 18 from the tables alone.
class Script {
 public:
  // The order of calls here is the expected timeline. Each Pause stores the row as it stands, so a
  // change made after a Pause is first seen by the next one.
  Script(const std::uint8_t* before, const std::uint8_t* title, bool vga) {
    SetRow(before);
    if (vga) Repeat(62, 4);  // FadeOut(4), before the title is painted
    SetRow(title);
    Pause(49);  // RevealStep, then the cursor is parked
    // From here on the cursor is compared; until now it is unset, and Show leaves it out on both
    // sides.
    cursor_ = {26, 23};
    if (vga) {
      Repeat(63, 4);
      Pause(1);
      // The font changes after the 1 ms wait, so that wait still reports the VGA font.
      font_ = 'L';
    }
    cursor_ = {22, 18};
    const auto reveal = expected::RevealFrames();
    // The first frame is printed without a wait before it, unlike the 27 that follow.
    Put(22, reveal[0], 8);
    for (std::size_t f = 1; f < reveal.size(); ++f) Frame(49, 22, reveal[f]);
    Pause(199);
    Flash(22, expected::NameFlash());
    for (const auto& frame : expected::FlyInFrames()) Frame(12, 21, frame);
    Pause(12);
    Flash(21, expected::WarezFlash());
    for (const std::string& buffer : {expected::Sysop(), expected::Remote(), expected::MsgCo()})
      for (int k = 1; k <= 50; ++k) Frame(39, 20, buffer.substr(k, 32));
    // The last marquee frame stays for one more step's time before the flash replaces it.
    Pause(39);
    Flash(22, expected::OnlineFlash());
    for (const auto& frame : expected::MorphFrames()) Frame(39, 22, frame);
    Pause(39);
    Flash(22, expected::FinalFlash());
  }

  std::vector<Wait> waits;

 private:
  void SetRow(const std::uint8_t* cells) {  // 80 character/attribute pairs
    // Columns count from 1 while the pairs count from 0: column 20 is read from bytes 38 and 39.
    // Index 0 of the model's strings stays unused.
    for (int c = 1; c <= 80; ++c) {
      text_[c] = static_cast<char>(cells[2 * (c - 1)]);
      attrs_[c] = static_cast<char>(cells[2 * (c - 1) + 1]);
    }
  }
  void Pause(unsigned ms) {
    waits.push_back({ms, text_.substr(kFirstColumn, kLastColumn - kFirstColumn + 1),
                     attrs_.substr(kFirstColumn, kLastColumn - kFirstColumn + 1), cursor_, font_});
  }
  void Repeat(int times, unsigned ms) {
    for (int i = 0; i < times; ++i) Pause(ms);
  }
  // Printed in colour on black, the cursor left behind the text.
  void Put(int column, const std::string& s, int colour) {
    // The text must end by column 80, as nothing wraps here. Thirty characters from column 22 fill
    // 22-51 and leave the cursor at 52.
    for (char c : s) {
      text_[column] = c;
      attrs_[column++] = static_cast<char>(colour);
    }
    cursor_ = {column, 18};
  }
  void Frame(unsigned waitMs, int column, const std::string& frame) {
    // Waiting comes first, so this wait records the previous frame; Flash works the other way
    // round and holds what it has just printed.
    Pause(waitMs);
    Put(column, frame, 8);
  }
  void Flash(int column, const std::vector<Print>& prints) {
    for (const Print& p : prints) {
      Put(column, p.line, p.colour);
      if (p.holdMs != expected::kNone) Pause(static_cast<unsigned>(p.holdMs));
    }
  }

  std::string text_ = std::string(81, ' ');
  std::string attrs_ = std::string(81, '\0');
  std::optional<std::pair<int, int>> cursor_;
  char font_ = 'V';
};

struct LoaderRun : ProgramFixture, ::testing::Test {
  // Taken while the fixture is constructed, before any program has run, so these two are the state
  // that the loader has to restore.
  std::vector<std::uint8_t> vgaFont = Plane2();
  std::array<std::uint8_t, 768> vgaPalette = pc.dac().Registers();
  std::vector<std::uint8_t> rowBefore;
  std::vector<Wait> seen;

  std::vector<std::uint8_t> Plane2() const {
    std::vector<std::uint8_t> v(8192);
    for (int i = 0; i < 8192; ++i) v[i] = pc.planes().Read(2, i);
    return v;
  }
  // A plane that matches neither font in full, such as one caught halfway through loading, gives
  // '?', which no script entry contains.
  char FontTag() const {
    const auto plane = Plane2();
    if (plane == vgaFont) return 'V';
    if (std::equal(plane.begin(), plane.end(), loader::loaderFont.bytes)) return 'L';
    return '?';
  }
  std::string RowAttrs(int row, int from, int to) const {
    std::string s;
    for (int c = from; c <= to; ++c) s += static_cast<char>(pc.AttrAt(c, row));
    return s;
  }

  // Call it once per test and before ExpectScript: it appends to rowBefore and seen, and the row
  // has to be read before the loader paints over it.
  void Play() {
    for (int c = 1; c <= 80; ++c) {
      rowBefore.push_back(pc.CharAt(c, 18));
      rowBefore.push_back(pc.AttrAt(c, 18));
    }
    host.onDelay = [&](unsigned ms) {
      seen.push_back({ms, Row(18, kFirstColumn, kLastColumn), RowAttrs(18, kFirstColumn, kLastColumn),
                      std::pair{pc.CursorColumn() + 1, pc.CursorRow() + 1}, FontTag()});
    };
    Exec(loader::LoaderMain);
  }

  void ExpectScript(bool vga) {
    // Row 18 of the title starts 17 rows of 80 two-byte cells in, at byte 2720.
    const Script script(rowBefore.data(), loader::loaderTitleScreen.bytes + 2 * 80 * 17, vga);
    // The lengths must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(seen.size(), script.waits.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
      const bool cursor = script.waits[i].cursor.has_value();
      ASSERT_EQ(Show(seen[i], cursor), Show(script.waits[i], cursor)) << "wait " << i;
    }
  }

};

TEST_F(LoaderRun, Row18AtEveryWaitFollowsTheTables) {
  host.stdoutIsScreen = false;
  Play();
  ExpectScript(/*vga=*/true);
  // The effects take 13675 ms; the fade out adds 62 * 4 = 248 and the fade in 63 * 4 + 1 = 253.
  EXPECT_EQ(host.TotalDelayMs(), 13675u + 248u + 253u);

  // After the last effect nothing of its text is left, and the first of the
  // right-hand dots is gone.
  const std::string last = seen.back().text;
  // 3 + 33 + 2 covers columns 17-54, so columns 20-52 are blank and the dots at 53 and 54 remain.
  EXPECT_EQ(last, std::string(3, char(kDot)) + std::string(33, ' ') + std::string(2, char(kDot)));
}

TEST_F(LoaderRun, VgaFontAndPaletteComeBackAndTheSignatureIsPrinted) {
  host.stdoutIsScreen = false;
  Play();
  EXPECT_EQ(FontTag(), 'V');
  EXPECT_EQ(pc.dac().Registers(), vgaPalette);
  const std::string out = host.stdoutBytes;
  ASSERT_EQ(out.size(), 28u + 31u);
  EXPECT_EQ(out.substr(0, 28), std::string(28, '\n'));
  EXPECT_EQ(out.substr(28), "TBL loader 06/96 by Tallow/KVRN");
}

TEST_F(LoaderRun, OnTheScreenTheSignatureEndsAtColumn1OfTheBottomRow) {
  host.stdoutIsScreen = true;
  Play();
  EXPECT_TRUE(host.stdoutBytes.empty());
  // 7 line feeds bring the cursor from row 18 to row 25, the other 21 scroll:
  // title rows 22-25 now stand on rows 1-4, the rows below them are new.
  const dos::ScreenImage& title = loader::loaderTitleScreen;
  // Row + 20 is the title row counted from 0: row 1 compares with index 21, which is title row 22.
  for (int row = 1; row <= 4; ++row)
    for (int col = 1; col <= (row == 4 ? 79 : 80); ++col)
      ASSERT_EQ(pc.CharAt(col, row), title.bytes[2 * ((row + 20) * 80 + col - 1)]) << col << "," << row;
  for (int row = 5; row <= 24; ++row) EXPECT_EQ(Row(row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(Row(25, 1, 31), "TBL loader 06/96 by Tallow/KVRN");
  EXPECT_EQ(Row(25, 32, 80), std::string(49, ' '));
  EXPECT_EQ(pc.CursorColumn() + 1, 32);
  EXPECT_EQ(pc.CursorRow() + 1, 25);
  EXPECT_EQ(FontTag(), 'V');
}

TEST_F(LoaderRun, ReadsNoKey) {
  pc.keyboard().Push({'a', 13, 27});
  // The baseline runs on a fixture of its own with no keys queued, and its delays are returned by
  // value because that fixture ends with the lambda.
  const std::vector<unsigned> untouched = [] {
    ProgramFixture quiet;
    quiet.Exec(loader::LoaderMain);
    return quiet.host.delays;
  }();
  host.onDelay = [&](unsigned) { pc.keyboard().Push(' '); };
  Exec(loader::LoaderMain);
  EXPECT_EQ(host.keyWaits, 0u);
  // Three keys were queued at the start and one more at each wait; the full count shows that none
  // was taken.
  EXPECT_EQ(pc.keyboard().Size(), 3u + host.delays.size());
  EXPECT_EQ(host.delays, untouched);
}

TEST_F(LoaderRun, WithoutVgaTheScriptPlaysSilentlyWithoutFades) {
  pc.SetDisplayCode(0x07);  // monochrome analog display
  host.stdoutIsScreen = false;
  Play();
  ExpectScript(/*vga=*/false);
  EXPECT_EQ(host.TotalDelayMs(), 13675u);
  EXPECT_EQ(host.stdoutBytes.size(), 28u + 31u) << "no message of the driver";
}

}  // namespace
