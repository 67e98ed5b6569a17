// The start-up: loading text in the group's font, title for two seconds, menu.
#include <numeric>

#include "appgen/tests/appgen_fixture.h"
#include "appgen_assets.h"
#include "dos/runtime.h"

namespace appgen_test {
namespace {

// Runs the whole start-up and checks it through the host's hooks: onDelay looks at the screen
// during a chosen pause, known by its length in milliseconds, and onKeyWanted marks the moment the
// menu waits. The fade helpers build the expected list of pauses, a fade out being 62 waits of 5
// and a fade in 63 of 5 and one of 1. Runs without an exit key end with kKeysRanOut at the menu.
std::vector<unsigned> FadeOutWaits() { return std::vector<unsigned>(62, 5); }
std::vector<unsigned> FadeInWaits() {
  std::vector<unsigned> w(63, 5);
  w.push_back(1);
  return w;
}
void Append(std::vector<unsigned>& to, const std::vector<unsigned>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

TEST_F(AppgenTest, StartupWaitsInOrderUntilTheMenuIsIn) {
  std::vector<unsigned> atFirstKey;
  host.onKeyWanted = [&] { atFirstKey = host.delays; };
  EXPECT_EQ(Run(), kKeysRanOut);

  std::vector<unsigned> expected = {90, 290, 190, 340, 900, 40};
  Append(expected, FadeOutWaits());
  Append(expected, FadeInWaits());
  expected.push_back(2000);
  Append(expected, FadeOutWaits());
  Append(expected, FadeInWaits());
  EXPECT_EQ(atFirstKey, expected);
  // 1850 for the loading pauses, 2000 for the title and twice 310 + 316 for the fades make 5102.
  EXPECT_EQ(std::accumulate(atFirstKey.begin(), atFirstKey.end(), 0u), 5102u);
  EXPECT_EQ(host.keyWaits, 1u);
}

TEST_F(AppgenTest, LoadingTextOnTheScreenInTheGroupsFont) {
  // Something on the last row before the start: the loading lines scroll it up.
  pc.SetCursorRow(24);
  // Two bytes a cell, so this offset is column 1 of row 25, the row the cursor was just put on.
  pc.MemWrite(machine::Machine::kTextBase + 2 * 24 * 80, 'X');
  std::string rows[26];
  Font duringLoading{};
  bool sawTitle = false;
  host.onDelay = [&](unsigned ms) {
    if (ms == 40) {  // the last pause, before the last five dots
      for (int r = 1; r <= 25; ++r) rows[r] = Row(r);
      duringLoading = PlaneFont();
    }
    if (ms == 2000) {
      sawTitle = true;
      EXPECT_EQ(PlaneFont(), fontAtStart) << "the VGA's own font on the title";
      // Counted from 0, so this is column 13 of row 24.
      EXPECT_EQ(pc.CursorColumn(), 12);
      EXPECT_EQ(pc.CursorRow(), 23);
      EXPECT_EQ(dos::Current().attribute & 0x0F, 15);
    }
  };
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_TRUE(sawTitle);
  Font group{};
  std::copy(std::begin(appgen::appgenFont.bytes), std::end(appgen::appgenFont.bytes), group.begin());
  // Three line feeds on the last row scroll the X from row 25 to row 22.
  EXPECT_EQ(duringLoading, group);
  // Row 25 at start, a line feed, the title line, two line feeds, the loading line.
  EXPECT_EQ(rows[22], "X" + std::string(79, ' '));
  EXPECT_EQ(rows[23], std::string(8, ' ') + "KAVREN APPLiCATiON GENERATOR v1.1" + std::string(39, ' '));
  EXPECT_EQ(rows[24], std::string(80, ' '));
  // Fourteen dots follow the text's own full stop here, as the last five come after this pause.
  EXPECT_EQ(rows[25], std::string(16, ' ') + "LOADiNG KEEP YOUR PAiNTS ON!." + std::string(14, '.') +
                          std::string(21, ' '));
}

TEST_F(AppgenTest, RedirectedLoadingTextGoesToTheFileOnly) {
  host.stdoutIsScreen = false;
  // Starts false so that the test fails if the 40 ms pause never comes.
  bool blankDuringLoading = false;
  host.onDelay = [&](unsigned ms) {
    if (ms == 40) {
      blankDuringLoading = true;
      for (int r = 1; r <= 25; ++r) blankDuringLoading &= Row(r) == std::string(80, ' ');
    }
  };
  // Queued before the run, and Up from item 1 wraps round to item 4.
  Extended(kUp);  // item 4, the exit
  Key(kEnter);
  EXPECT_EQ(Run(), 0);
  EXPECT_TRUE(blankDuringLoading);
  const std::string loading =
      "\n\tKAVREN APPLiCATiON GENERATOR v1.1"
      "\n\n\t\tLOADiNG KEEP YOUR PAiNTS ON!.";
  ASSERT_GE(host.stdoutBytes.size(), loading.size() + 19);
  // The 19 dots are the 14 seen at the last pause and the five after it.
  EXPECT_EQ(host.stdoutBytes.substr(0, loading.size() + 19), loading + std::string(19, '.'));
}

TEST_F(AppgenTest, KeyTypedDuringStartupIsTheMenusFirstKey) {
  int highlightedAtFirstWait = -1;
  host.onDelay = [&](unsigned ms) {
    if (ms == 900) Extended(kDown);  // typed while the dots are coming
  };
  host.onKeyWanted = [&] {
    if (highlightedAtFirstWait < 0) highlightedAtFirstWait = Highlighted();
  };
  EXPECT_EQ(Run(), kKeysRanOut);
  // The queued Down was used before the menu first had to wait, so item 2 is already lit and one
  // wait is counted.
  EXPECT_EQ(highlightedAtFirstWait, 2);
  EXPECT_EQ(host.keyWaits, 1u);
}

}  // namespace
}  // namespace appgen_test
