// Which 24 of the picture's 25 rows a terminal of 24 rows shows.
#include "terminal/row_view.h"

#include <gtest/gtest.h>

namespace {

using terminal::RowView;
using terminal::Rows;
using terminal::Screen;

constexpr Rows Row(int row) { return Rows{1} << row; }

// The view after a frame of the cursor at `cursorRow` (-1: hidden) and
// writes to `changed`, from a view whose first row was `top`.
TEST(RowView, FollowsTheCursorThenTheWriting) {
  const struct {
    const char* name;
    int top, cursorRow;
    Rows changed;
    int after;
  } cases[] = {
      {"the cursor on the 25th row", 0, 24, 0, 1},
      {"the cursor on the first row", 1, 0, 0, 0},
      {"the cursor between: the view stays", 1, 12, 0, 1},
      {"the cursor on the 25th, the first written too", 0, 24, Row(0), 1},
      {"the cursor on the first, the 25th written too", 1, 0, Row(24), 0},
      {"no cursor, the 25th written", 0, -1, Row(24) | Row(10), 1},
      {"no cursor, the first written", 1, -1, Row(0), 0},
      {"a cursor between, the 25th written", 0, 5, Row(24), 1},
      {"a whole new screen: the view stays", 1, 5, terminal::kEveryRow, 1},
      {"a whole new screen: the view stays at the top", 0, -1, terminal::kEveryRow, 0},
  };
  for (const auto& c : cases) {
    RowView view;
    view.SetTerminalRows(24);
    Screen screen;
    if (c.top == 1) {
      screen.cursorRow = 24;
      ASSERT_TRUE(view.Follow(screen, 0));
    }
    screen.cursorRow = c.cursorRow < 0 ? 0 : c.cursorRow;
    screen.cursorVisible = c.cursorRow >= 0;
    EXPECT_EQ(view.Follow(screen, c.changed), c.after != c.top) << c.name;
    EXPECT_EQ(view.Top(), c.after) << c.name;
  }
}

// Rolled a row down, the picture's rows 2-25 are the terminal's 1-24, the
// cursor with them; outside the view it is not shown. At 25 rows and more
// everything is the picture's own.
TEST(RowView, ShowsTheRowsOfTheView) {
  Screen screen;
  for (int row = 0; row < Screen::kRows; ++row) screen.cells[row * Screen::kColumns].glyph = U'a' + row;
  RowView view;
  view.SetTerminalRows(24);
  screen.cursorRow = 24;
  screen.cursorColumn = 7;
  ASSERT_TRUE(view.Follow(screen, 0));
  Screen shown = view.Shown(screen);
  for (int row = 0; row < 24; ++row) EXPECT_EQ(shown.cells[row * Screen::kColumns].glyph, U'b' + row) << row;
  EXPECT_TRUE(shown.cursorVisible);
  EXPECT_EQ(shown.cursorRow, 23);
  EXPECT_EQ(shown.cursorColumn, 7);
  EXPECT_EQ(view.ShownRows(Row(0) | Row(1) | Row(24)), Row(0) | Row(23));
  EXPECT_EQ(view.TerminalRow(0), 0);
  EXPECT_EQ(view.TerminalRow(24), 23);

  screen.cursorRow = 0;
  EXPECT_FALSE(view.Shown(screen).cursorVisible) << "the cursor above the view";

  view.SetTerminalRows(25);
  EXPECT_FALSE(view.Active());
  EXPECT_EQ(view.Top(), 0);
  EXPECT_FALSE(view.Follow(screen, Row(24)));
  EXPECT_EQ(view.Shown(screen), screen);
  EXPECT_EQ(view.ShownRows(Row(24)), Row(24));
}

}  // namespace
