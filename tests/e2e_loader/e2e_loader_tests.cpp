// The loader on a real terminal: every effect shows up on row 18 in turn, and
// the terminal is left with the signature on its bottom row after the scroll.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "tests/pty/pty_harness.h"

namespace {

// Waiting on the terminal's output, not on time: each text must show up
// within the run's own length and some.
constexpr int kTimeoutMs = 30000;
constexpr pty::Rgb kLightGrey{0xAA, 0xAA, 0xAA};  // DAC register 7 at power-on: 2Ah each
constexpr pty::Rgb kBlack{0, 0, 0};

bool Shows(const pty::VirtualTerminal& t, int column, int row, const std::string& ascii) {
  for (std::size_t i = 0; i < ascii.size(); ++i)
    if (t.At(column + static_cast<int>(i), row).glyph != static_cast<char32_t>(ascii[i])) return false;
  return true;
}

TEST(LoaderOnTerminal, PlaysTheAdvertisementAndLeavesTheSignature) {
  pty::Session s({LOADER_PROGRAM});
  // Row 18 (17 counted from 0) carries every effect in turn.
  const struct {
    const char* text;
    int column;  // where the finished text stands, from 0
  } effects[] = {
      {"THE BRASS LANTERN", 27}, {"0-5 day warez!", 28}, {"SysOp: Rusty Anvil", 19},
      {"Remote: Vireo", 19},     {"Msg Co: Marmalade", 19}, {"2.4 gig's online!", 29},
      {"KiCKiNG LARGE ASS iN 519", 25},
  };
  for (const auto& e : effects) {
    ASSERT_TRUE(s.WaitFor([&](const pty::VirtualTerminal& t) { return Shows(t, e.column, 17, e.text); }, kTimeoutMs))
        << e.text << "; row 18 shows: " << s.Screen().Text(17);
  }

  const int status = s.WaitExit(kTimeoutMs);
  ASSERT_TRUE(WIFEXITED(status)) << status;

  // 28 line feeds from row 18 scroll the title up by 21 rows: its bottom rows
  // (blank) stand at the top, and the signature at column 1 of row 25. The
  // host then hands the terminal back on a line of its own below the screen,
  // one more scroll, so the machine's row 25 is the terminal's second last.
  const pty::VirtualTerminal& t = s.Screen();
  constexpr int kBottom = 23;
  for (int row = 0; row < kBottom; ++row) EXPECT_EQ(t.Text(row), "") << "machine row " << row + 2;
  EXPECT_EQ(t.Text(kBottom), "TBL loader 06/96 by Tallow/KVRN");
  EXPECT_EQ(t.Text(kBottom + 1), "");
  // Printed in the title's light grey, seen through the palette that was
  // saved at the start: the fades left no darkened colour behind.
  for (int column = 0; column < 31; ++column) {
    EXPECT_EQ(t.At(column, kBottom).fg, kLightGrey) << column;
    EXPECT_EQ(t.At(column, kBottom).bg, kBlack) << column;
  }
}

}  // namespace
