// The main menu and the info page.
#include "appgen/menu.h"
#include "appgen/tests/appgen_fixture.h"

namespace appgen_test {
namespace {

struct Move {
  int from;
  std::uint8_t key;
  int to;
};

TEST_F(AppgenTest, MenuMovesWithWrapAround) {
  const Move moves[] = {
      {1, kUp, 4}, {2, kUp, 1}, {3, kUp, 2}, {4, kUp, 3},
      {1, kDown, 2}, {2, kDown, 3}, {3, kDown, 4}, {4, kDown, 1},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(testing::Message() << "from " << m.from << " key " << int(m.key));
    machine::Machine fresh;
    // Reach the starting item with Downs, then the move.
    std::vector<int> seen;
    headless::HeadlessHost h{fresh};
    h.onKeyWanted = [&] { seen.push_back(appgen::selectedItem); };
    for (int i = 1; i < m.from; ++i) fresh.keyboard().PushExtended(kDown);
    fresh.keyboard().PushExtended(m.key);
    EXPECT_THROW(dos::RunProgram(fresh, h, appgen::StartupSequence), headless::NoMoreKeys);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], m.to);
    int white = 0;
    for (int item = 1; item <= 4; ++item) {
      const std::uint8_t expected = item == m.to ? 0x0F : 0x08;
      for (int c = 22; c < 22 + 19; ++c) EXPECT_EQ(fresh.AttrAt(c, 20 + item), expected);
      white += fresh.AttrAt(22, 20 + item) == 0x0F;
    }
    EXPECT_EQ(white, 1);
  }
}

TEST_F(AppgenTest, MenuItemsAtTheirPlacesInTheirColours) {
  EXPECT_EQ(Run(), kKeysRanOut);
  const std::string texts[4] = {"jump in as an  ansi guy", "  check in  as distrO",
                                "    infO On  kavren", "    exit Out a here"};
  for (int item = 1; item <= 4; ++item) {
    const int row = 20 + item;
    const int end = 21 + static_cast<int>(texts[item - 1].size());
    EXPECT_EQ(Row(row, 22, end), texts[item - 1]);
    for (int c = 22; c <= end; ++c) EXPECT_EQ(pc.AttrAt(c, row), item == 1 ? 0x0F : 0x08) << c;
  }
  EXPECT_EQ(appgen::selectedItem, 1);
  EXPECT_EQ(pc.CursorColumn(), 40);  // after item 4, column 41 of row 24
  EXPECT_EQ(pc.CursorRow(), 23);
}

TEST_F(AppgenTest, KeysWithoutMeaningChangeNothing) {
  Extended(kDown);  // item 2, so a reset to 1 would show
  Screen before{};
  int waits = 0;
  host.onKeyWanted = [&] {
    if (waits++ == 0) {
      before = Snapshot();
      Type("HP");
      Extended(kRight);
      Extended(kF1);
      Extended(kLeft);
      Extended(71);  // Home
      Type("\x1b" "1a ");
    }
  };
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(appgen::selectedItem, 2);
  EXPECT_EQ(pc.Bells(), 0u);
}

TEST_F(AppgenTest, InfoPageAndBackWithItemOneHighlighted) {
  Extended(kDown);
  Extended(kDown);
  Key(kEnter);
  std::string prompt;
  int highlightAfter = 0;
  int waits = 0;
  host.onKeyWanted = [&] {
    if (++waits == 1) {
      prompt = Row(24, 13, 47);
      EXPECT_EQ(pc.AttrAt(22, 24), 0x0F);
      Extended(kDown);  // its 0 ends the page, its 80 is the menu's first key
    } else {
      highlightAfter = Highlighted();
    }
  };
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(prompt, "         [press any key tO cOntiue]");
  EXPECT_EQ(highlightAfter, 1);
  EXPECT_EQ(waits, 2);
}

// The menu's loop is the program's main loop: coming back from a page does
// not nest a call, so the stack stays where it was after any number of trips.
TEST_F(AppgenTest, TwoHundredInfoPageTripsLeaveNoGrowingState) {
  std::vector<std::uintptr_t> menuDepths;
  int trips = 0;
  host.onKeyWanted = [&] {
    char marker;
    if (Highlighted() == 1 && pc.CharAt(22, 21) == 'j') menuDepths.push_back(reinterpret_cast<std::uintptr_t>(&marker));
    if (trips++ < 200) {
      Extended(kDown);
      Extended(kDown);
      Key(kEnter);
      Key(' ');  // the info page's key
    }
  };
  EXPECT_EQ(Run(), kKeysRanOut);
  ASSERT_EQ(menuDepths.size(), 201u);
  for (std::uintptr_t d : menuDepths) EXPECT_EQ(d, menuDepths.front());
}

TEST_F(AppgenTest, CtrlMIsEnter) {
  // Ctrl+M and the Enter key give the same code; here on item 3.
  Extended(kUp);
  Extended(kUp);
  Key('M' - 64);
  std::string row;
  host.onKeyWanted = [&] { row = Row(24, 22, 47); };
  EXPECT_EQ(Run(), kKeysRanOut);
  EXPECT_EQ(row, "[press any key tO cOntiue]");
}

}  // namespace
}  // namespace appgen_test
