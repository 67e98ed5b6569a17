#include "terminal/row_view.h"

#include <algorithm>

namespace terminal {

void RowView::SetTerminalRows(int rows) {
  active_ = rows == kShownRows;
  if (!active_) top_ = 0;
}

bool RowView::Follow(const Screen& screen, Rows changed) {
  if (!active_) return false;
  constexpr Rows kFirst = 1, kLast = Rows{1} << (Screen::kRows - 1);
  int top = top_;
  const bool cursorShown = screen.cursorVisible && screen.cursorColumn >= 0 &&
                           screen.cursorColumn < Screen::kColumns && screen.cursorRow >= 0 &&
                           screen.cursorRow < Screen::kRows;
  if (cursorShown && screen.cursorRow == 0) top = 0;
  else if (cursorShown && screen.cursorRow == Screen::kRows - 1) top = 1;
  // A cursor between the two rows is in either view: the writing decides,
  // where it touches only one of them (a whole new screen touches both and
  // leaves the view where it is).
  else if ((changed & kLast) && !(changed & kFirst)) top = 1;
  else if ((changed & kFirst) && !(changed & kLast)) top = 0;
  const bool moved = top != top_;
  top_ = top;
  return moved;
}

Screen RowView::Shown(const Screen& screen) const {
  if (!active_) return screen;
  Screen s = screen;
  constexpr int kColumns = Screen::kColumns;
  std::copy(screen.cells.begin() + top_ * kColumns, screen.cells.begin() + (top_ + kShownRows) * kColumns,
            s.cells.begin());
  // The last row stays as it was: the terminal has none there to draw it in.
  s.cursorRow = screen.cursorRow - top_;
  if (s.cursorRow < 0 || s.cursorRow >= kShownRows) s.cursorVisible = false;
  // A scroll of the picture is a change of its cells here, not one of the
  // terminal's own.
  s.scrolls = 0;
  return s;
}

Rows RowView::ShownRows(Rows changed) const {
  if (!active_) return changed;
  return (changed >> top_) & ((Rows{1} << kShownRows) - 1);
}

int RowView::TerminalRow(int row) const {
  if (!active_) return row;
  return std::clamp(row - top_, 0, kShownRows - 1);
}

}  // namespace terminal
