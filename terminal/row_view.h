#pragma once
// A terminal one row short of the picture (80x24: xterm's and VTE's first
// size, tmux's window under its status line) shows 24 of its 25 rows: those
// that hold the cursor and what the program is writing. The view moves by a
// row when the program works on the row it leaves out, as a monitor with its
// picture rolled by a row would show it, and the whole picture comes back as
// soon as the terminal has 25 rows.
#include "terminal/frame_encoder.h"

namespace terminal {

class RowView {
 public:
  static constexpr int kShownRows = Screen::kRows - 1;

  // The terminal's height: a view of 24 rows at 24, the whole picture at 25
  // or more.
  void SetTerminalRows(int rows);
  bool Active() const { return active_; }
  int Top() const { return top_; }  // the picture's first row shown

  // Moves the view to the cursor (where it is shown) and to the rows
  // written (`changed`), when these lie outside it; true when it moved.
  bool Follow(const Screen& screen, Rows changed);
  // The picture as the terminal shows it: the view's rows from the top (the
  // 25th is not drawn in a terminal of 24), the cursor where it stands in the
  // view, hidden when outside it.
  Screen Shown(const Screen& screen) const;
  Rows ShownRows(Rows changed) const;
  // Where picture row `row` is on the terminal: clamped into the view.
  int TerminalRow(int row) const;

 private:
  bool active_ = false;
  int top_ = 0;
};

}  // namespace terminal
