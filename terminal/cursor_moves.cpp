#include "terminal/control_codes.h"
#include "terminal/frame_encoder.h"
#include "terminal/glyphs.h"

// The moves of the terminal's cursor from one changed cell to the next.
namespace terminal {

void FrameEncoder::MoveTo(std::string& out, int column, int row, const Screen& next) {
  if (row == row_ && column == column_) return;
  enum class Move { kPosition, kReturn, kNewLine, kForward, kRewrite, kBackspace, kBackward };
  Move move = Move::kPosition;
  std::size_t length = CursorPositionLength(column, row);
  const bool known = row_ >= 0 && column_ >= 0;
  if (row == row_ && column == 0) move = Move::kReturn, length = 1;
  // A line feed from above the last row never scrolls.
  if (known && row == row_ + 1 && row < Screen::kRows && column == 0) move = Move::kNewLine, length = 2;
  if (known && row == row_ && column > column_) {
    const std::size_t forward = CountedLength(column - column_);
    if (forward < length) move = Move::kForward, length = forward;
    // Writing the unchanged cells again may be shorter still, when they need
    // no colour change.
    std::size_t rewrite = 0;
    bool plain = true;
    for (int c = column_; c < column && plain && rewrite < length; ++c) {
      const Cell& cell = next.cells[row * Screen::kColumns + c];
      const bool fgSet = fg_ && fg_->rgb == cell.fg && fg_->number == cell.fgColour;
      const bool bgSet = bg_ && bg_->rgb == cell.bg && bg_->number == cell.bgColour;
      plain = cell.known && cell.reverse == reverse_ && cell.underline == underline_ &&
              (cell.reverse ? fgSet : bgSet && ((ShowsOnlyBackground(cell.glyph) && !cell.cursorInk) || fgSet));
      rewrite += output_.glyphs.Length(cell.glyph);
    }
    if (plain && rewrite < length) move = Move::kRewrite;
  }
  if (known && row == row_ && column < column_ && column > 0) {
    // Back on the same row: a backspace a column (the cursor left after the
    // blank it stands on is drawn), or CUB.
    const std::size_t back = static_cast<std::size_t>(column_ - column);
    const std::size_t backward = CountedLength(column_ - column);
    if (back <= backward && back < length) move = Move::kBackspace, length = back;
    else if (backward < length) move = Move::kBackward, length = backward;
  }
  switch (move) {
    case Move::kPosition: AppendCursorPosition(out, column, row); break;
    case Move::kReturn: out += '\r'; break;
    case Move::kNewLine: out += "\r\n"; break;
    case Move::kForward: AppendCounted(out, column - column_, 'C'); break;
    case Move::kBackspace: out.append(static_cast<std::size_t>(column_ - column), '\b'); break;
    case Move::kBackward: AppendCounted(out, column_ - column, 'D'); break;
    case Move::kRewrite:
      for (int c = column_; c < column; ++c) output_.glyphs.Append(out, next.cells[row * Screen::kColumns + c].glyph);
      break;
  }
  row_ = row;
  column_ = column;
}

}  // namespace terminal
