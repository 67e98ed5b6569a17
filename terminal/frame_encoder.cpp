#include "terminal/frame_encoder.h"

// A frame is the cells that changed, in reading order, each written where the
// terminal's cursor stands after the one before. To reach the next changed
// cell the encoder sends the shortest of the moves it knows:
// - CUP (ESC [ row ; column H, a first column left out, ESC [ H for the top
//   left), which works from anywhere;
// - CR, to the first column of the same row, and CR LF, to the first column of
//   the next one (never from the last row, so it cannot scroll);
// - CUF (ESC [ n C), forward on the same row;
// - the unchanged cells in between written again, when the colours already set
//   draw them as they are, so no colour change is needed on the way.
// The relative moves need the cursor's place. After a glyph in the last
// column a terminal either waits to wrap or, wider than 80 columns, moves on,
// so the place is taken as unknown there and the next move is a CUP. Colours
// go out only when they change, and the foreground of a space or the
// background of a full block not at all.

#include "render/utf8.h"
#include "terminal/glyphs.h"

namespace terminal {
namespace {

void AppendNumber(std::string& out, unsigned n) { out += std::to_string(n); }

void AppendRgb(std::string& out, const Rgb& c) {
  AppendNumber(out, c.r);
  out += ';';
  AppendNumber(out, c.g);
  out += ';';
  AppendNumber(out, c.b);
}

// CUP; rows and columns from 1, 1 left out.
std::string CursorPosition(int column, int row) {
  std::string s = "\x1b[";
  if (row > 0 || column > 0) AppendNumber(s, static_cast<unsigned>(row + 1));
  if (column > 0) {
    s += ';';
    AppendNumber(s, static_cast<unsigned>(column + 1));
  }
  s += 'H';
  return s;
}

}  // namespace

Screen Snapshot(const machine::Machine& pc) {
  Rgb colours[16];
  for (int c = 0; c < 16; ++c) colours[c] = pc.ColourOf(static_cast<std::uint8_t>(c));
  Screen s;
  for (int row = 0; row < Screen::kRows; ++row) {
    for (int column = 0; column < Screen::kColumns; ++column) {
      const std::uint8_t attr = pc.AttrAt(column + 1, row + 1);
      Cell& cell = s.cells[row * Screen::kColumns + column];
      cell.glyph = GlyphOf(pc.CharAt(column + 1, row + 1));
      cell.fg = colours[attr & 0x0F];
      cell.bg = colours[(attr >> 4) & 0x07];  // bit 7 is blink, never shown
      if (ShowsOnlyBackground(cell.glyph)) cell.fg = cell.bg;
      if (ShowsOnlyForeground(cell.glyph)) cell.bg = cell.fg;
    }
  }
  s.cursorColumn = pc.cursorColumn;
  s.cursorRow = pc.cursorRow;
  s.cursorVisible = pc.cursorVisible;
  return s;
}

void FrameEncoder::Invalidate() {
  shown_.reset();
  column_ = row_ = -1;
  fg_.reset();
  bg_.reset();
  cursorShown_.reset();
}

void FrameEncoder::MoveTo(std::string& out, int column, int row, const Screen& next) {
  if (row == row_ && column == column_) return;
  std::string move = CursorPosition(column, row);
  if (row == row_ && column == 0) move = "\r";
  if (row == row_ + 1 && column == 0 && row_ >= 0 && column_ >= 0) move = "\r\n";
  if (row == row_ && column > column_ && column_ >= 0) {
    const int gap = column - column_;
    std::string forward = "\x1b[";
    if (gap > 1) AppendNumber(forward, static_cast<unsigned>(gap));
    forward += 'C';
    if (forward.size() < move.size()) move = forward;
    // Writing the unchanged cells again may be shorter still, when they need
    // no colour change.
    std::string rewrite;
    bool plain = true;
    for (int c = column_; c < column && plain; ++c) {
      const Cell& cell = next.cells[row * Screen::kColumns + c];
      plain = bg_ && *bg_ == cell.bg && (ShowsOnlyBackground(cell.glyph) || (fg_ && *fg_ == cell.fg));
      utf8::Append(rewrite, cell.glyph);
    }
    if (plain && rewrite.size() < move.size()) move = rewrite;
  }
  out += move;
  row_ = row;
  column_ = column;
}

void FrameEncoder::Put(std::string& out, const Cell& cell) {
  const bool needFg = !ShowsOnlyBackground(cell.glyph) && (!fg_ || *fg_ != cell.fg);
  const bool needBg = !ShowsOnlyForeground(cell.glyph) && (!bg_ || *bg_ != cell.bg);
  if (needFg || needBg) {
    out += "\x1b[";
    if (needFg) {
      out += "38;2;";
      AppendRgb(out, cell.fg);
      fg_ = cell.fg;
    }
    if (needBg) {
      out += needFg ? ";48;2;" : "48;2;";
      AppendRgb(out, cell.bg);
      bg_ = cell.bg;
    }
    out += 'm';
  }
  utf8::Append(out, cell.glyph);
  // At the last column the terminal's cursor waits to wrap (or, in a wider
  // terminal, moves on): either way its place is taken as unknown.
  if (column_ + 1 >= Screen::kColumns) column_ = row_ = -1;
  else ++column_;
}

std::string FrameEncoder::Encode(const Screen& next) {
  std::string cells;
  for (int row = 0; row < Screen::kRows; ++row) {
    for (int column = 0; column < Screen::kColumns; ++column) {
      const int i = row * Screen::kColumns + column;
      if (shown_ && shown_->cells[i] == next.cells[i]) continue;
      MoveTo(cells, column, row, next);
      Put(cells, next.cells[i]);
    }
  }
  std::string out;
  if (!cells.empty() && cursorShown_.value_or(true)) {
    out += "\x1b[?25l";  // no cursor flickering across the screen while drawing
    cursorShown_ = false;
  }
  out += cells;
  // int 10h AH=02h takes any row and column up to 255; the CRT shows no
  // cursor outside the 80x25 cells, and the terminal is never sent one there
  // (a move below the last row would scroll it).
  const bool cursorOnScreen = next.cursorColumn >= 0 && next.cursorColumn < Screen::kColumns &&
                              next.cursorRow >= 0 && next.cursorRow < Screen::kRows;
  if (next.cursorVisible && cursorOnScreen) {
    std::string place;
    MoveTo(place, next.cursorColumn, next.cursorRow, next);
    // A cursor being moved while shown would be seen jumping: hide it first.
    if (!place.empty() && cursorShown_.value_or(true)) out += "\x1b[?25l";
    out += place;
    out += "\x1b[?25h";
    if (cells.empty() && place.empty() && cursorShown_ == true) out.clear();
    cursorShown_ = true;
  } else if (cursorShown_.value_or(true)) {
    out += "\x1b[?25l";
    cursorShown_ = false;
  }
  shown_ = next;
  return out;
}

}  // namespace terminal
