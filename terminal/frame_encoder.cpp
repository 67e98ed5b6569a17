#include "terminal/frame_encoder.h"

// A frame is the cells that changed, in reading order, each written where the
// terminal's cursor stands after the one before. To reach the next changed
// cell the encoder sends the shortest of the moves it knows:
// - CUP (ESC [ row ; column H, a first column left out, ESC [ H for the top
//   left), which works from anywhere;
// - CR, to the first column of the same row, and CR LF, to the first column of
//   the next one (never from the last row, so it cannot scroll);
// - CUF (ESC [ n C), forward on the same row, and backspaces or CUB (ESC [ n
//   D), back on it;
// - the unchanged cells in between written again, when the colours already set
//   draw them as they are, so no colour change is needed on the way.
// The relative moves need the cursor's place. After a glyph in the last
// column a terminal either waits to wrap or, wider than 80 columns, moves on,
// so the place is taken as unknown there and the next move is a CUP. Colours
// go out only when they change, and the foreground of a space or the
// background of a full block not at all. Where the terminal has them, a run of
// like cells goes out as one glyph and a repeat (REP) or, for blanks, an
// erase (ECH). The only scroll ever sent is the real one that moves the
// shell's earlier lines up with the screen.

#include <algorithm>
#include <vector>

#include "terminal/control_codes.h"
#include "terminal/cterm_look.h"
#include "terminal/glyphs.h"

namespace terminal {
namespace {

constexpr std::size_t kByColourOnly = 400;  // changed cells

}  // namespace

void FrameEncoder::ForgetCell(int column, int row) {
  if (!hasShown_ || column < 0 || column >= Screen::kColumns || row < 0 || row >= Screen::kRows) return;
  // No glyph is this: the cell differs from any the next frame holds.
  shown_.cells[static_cast<std::size_t>(row) * Screen::kColumns + column].glyph = char32_t{0xFFFFFFFF};
}

void FrameEncoder::ForgetPen() {
  column_ = row_ = -1;
  fg_.reset();
  bg_.reset();
  reverse_ = false;
  underline_ = false;
}

void FrameEncoder::Invalidate() {
  hasShown_ = false;
  erasedRight_ = 0;
  cursorInkSent_.reset();
  everyRowNext_ = true;
  column_ = row_ = -1;
  fg_.reset();
  bg_.reset();
  reverse_ = false;  // every way the picture is lost goes with SGR 0
  underline_ = false;
  cursorShown_.reset();
  paletteSent_ = false;
}

void FrameEncoder::StartOver(int column, int row) {
  Invalidate();
  keepUnknown_ = true;
  shown_ = Screen{};
  for (Cell& cell : shown_.cells) cell.known = false;
  hasShown_ = true;
  if (column >= 0 && row >= 0) {
    column_ = column;
    row_ = row;
  }
}

void FrameEncoder::Palette(std::string& out, const std::array<Rgb, 16>& colours) {
  if (output_.depth != ColourDepth::kLinuxPalette) return;
  for (int v = 0; v < 16; ++v) {
    if (paletteSent_ && hasShown_ && shown_.colours[v] == colours[v]) continue;
    const std::uint8_t ansi = AnsiOf(static_cast<std::uint8_t>(v));
    out += output_.ctermPalette ? CtermPaletteEntry(ansi, colours[v]) : LinuxPaletteEntry(ansi, colours[v]);
  }
  shown_.colours = colours;
  paletteSent_ = true;
}

// True when the cells the terminal shows have moved.
bool FrameEncoder::Scroll(std::string& out, std::uint32_t scrolls) {
  if (!hasShown_ || scrolls == shown_.scrolls) return false;
  Screen& shown = shown_;
  const int lines = static_cast<int>(std::min<std::uint32_t>(scrolls - shown.scrolls, Screen::kRows));
  shown.scrolls = scrolls;
  const bool anyUnknown = std::any_of(shown.cells.begin(), shown.cells.end(), [](const Cell& c) { return !c.known; });
  // With every cell known the new rows are drawn as any change is; lines the
  // terminal had before the program move up with the screen, as they did on
  // the CRT, and go into the terminal's own history.
  if (!anyUnknown) return false;
  out += "\x1b[0m";  // the new rows take the terminal's own background
  fg_.reset();
  bg_.reset();
  reverse_ = false;
  underline_ = false;
  AppendCursorPosition(out, 0, output_.rows - 1);
  out.append(static_cast<std::size_t>(lines), '\n');
  column_ = row_ = -1;
  erasedRight_ >>= lines;
  auto& cells = shown.cells;
  std::move(cells.begin() + lines * Screen::kColumns, cells.end(), cells.begin());
  Cell gone;
  gone.known = false;
  std::fill(cells.end() - lines * Screen::kColumns, cells.end(), gone);
  return true;
}

// The row's cells as the terminal is to show them, into what it shows, each
// one that differs noted to be drawn.
void FrameEncoder::UpdateRow(const Screen& raw, int row) {
  const bool trueColour = output_.depth == ColourDepth::kTrueColour;
  const int cursorAt =
      raw.cursorCell >= 0 && raw.cursorRow == row && output_.depth != ColourDepth::kMono ? raw.cursorCell : -1;
  for (int i = row * Screen::kColumns; i < (row + 1) * Screen::kColumns; ++i) {
    Cell cell;
    if (trueColour && raw.cells[i].known) {
      // The common case, kept short: a fade step changes every cell.
      cell = raw.cells[i];
      cell.fgColour = cell.bgColour = 0;
      if (cell.glyph == kFullBlock) cell.glyph = U' ';
    } else {
      cell = CanonicalCell(raw.cells[i]);
      // A row the screen scrolled in is the program's once the terminal
      // shows something of the program's there.
      if (!cell.known && hasShown_ && shown_.cells[i].known) {
        Cell c = raw.cells[i];
        c.known = true;
        cell = CanonicalCell(c);
      }
    }
    if (i == cursorAt && cell.known && !cell.reverse && ShowsOnlyBackground(cell.glyph)) {
      cell.fg = ShownColour(output_.depth, raw.cursorInk, false);
      cell.fgColour = output_.depth == ColourDepth::kLinuxPalette ? raw.cursorInkColour : 0;
      cell.cursorInk = true;
    }
    if (i == cursorAt && cell.known && !cell.reverse && output_.underlineCursor && cursorLit_) cell.underline = true;
    Cell& shown = shown_.cells[i];
    if (hasShown_ && shown == cell) continue;
    if (hasShown_ && shown.cursorInk && !cell.cursorInk) {
      // The cursor has left a blank: its foreground shows no more.
      Cell was = shown;
      was.cursorInk = false;
      was.fg = cell.fg;
      was.fgColour = cell.fgColour;
      if (was == cell) {
        shown = cell;
        continue;
      }
    }
    shown = cell;
    if (cell.known) changed_.push_back(i);
  }
}

// On a terminal wider than the picture, a row the program draws loses what
// the shell had written right of it, as it would have scrolled off a CRT.
void FrameEncoder::EraseRightOfPicture(std::string& out, Rows rows) {
  if (output_.columns <= Screen::kColumns) return;
  rows &= ~erasedRight_;
  if (rows == 0) return;
  out += "\x1b[0m";  // the terminal's own background, as beyond the picture
  fg_.reset();
  bg_.reset();
  reverse_ = false;
  underline_ = false;
  for (int row = 0; row < Screen::kRows; ++row) {
    if (!(rows >> row & 1)) continue;
    AppendCursorPosition(out, Screen::kColumns, row);
    out += "\x1b[K";
  }
  column_ = row_ = -1;
  erasedRight_ |= rows;
}

// OSC 12: the cursor in the colour the card draws it in.
void FrameEncoder::CursorColour(std::string& out, const Screen& next) {
  if (!output_.cursorColour || next.cursorCell < 0) return;
  if (cursorInkSent_ == next.cursorInk) return;
  out += "\x1b]12;#";
  AppendRgbHex(out, next.cursorInk);
  out += "\x1b\\";
  cursorInkSent_ = next.cursorInk;
}

const std::string& FrameEncoder::Encode(const Screen& raw, Rows changedRows) {
  std::string& cells = cells_;
  cells.clear();
  Palette(cells, raw.colours);
  if (Scroll(cells, raw.scrolls) || !hasShown_ || everyRowNext_) changedRows = kEveryRow;
  if (raw.cursorCell >= 0) changedRows |= Rows{1} << raw.cursorRow;
  // A terminal shorter than the picture (row_view.h) has no place for the
  // rows below its last: they are never drawn.
  if (output_.rows < Screen::kRows) changedRows &= (Rows{1} << std::max(output_.rows, 0)) - 1;
  changed_.clear();
  for (int row = 0; row < Screen::kRows; ++row) {
    if (changedRows >> row & 1) UpdateRow(raw, row);
  }
  shown_.cursorColumn = raw.cursorColumn;
  shown_.cursorRow = raw.cursorRow;
  shown_.cursorVisible = raw.cursorVisible;
  shown_.cursorCell = raw.cursorCell;
  shown_.scrolls = raw.scrolls;
  shown_.cursorInk = raw.cursorInk;
  shown_.cursorInkColour = raw.cursorInkColour;
  const Screen& next = shown_;
  const std::vector<int>& changed = changed_;
  // In reading order, and cell by cell in runs of one colour: a fade, which
  // changes every colour, costs fewer colour changes drawn colour by colour.
  const std::size_t drawnFrom = cells.size();
  // A fade's whole picture (every coloured cell) is always shorter by colour.
  if (changed.size() >= kByColourOnly) {
    DrawCells(cells, next, ByColour(next, changed));
  } else {
    const Pen start{column_, row_, fg_, bg_, reverse_, underline_};
    DrawCells(cells, next, changed);
    if (changed.size() > 16) {
      const Pen afterInOrder{column_, row_, fg_, bg_, reverse_, underline_};
      SetPen(start);
      byColour_.clear();
      DrawCells(byColour_, next, ByColour(next, changed));
      if (byColour_.size() < cells.size() - drawnFrom) {
        cells.resize(drawnFrom);
        cells += byColour_;
      } else {
        SetPen(afterInOrder);
      }
    }
  }
  Rows drawnRows = 0;
  for (int i : changed) drawnRows |= Rows{1} << (i / Screen::kColumns);
  EraseRightOfPicture(cells, drawnRows);
  CursorColour(cells, next);
  std::string& out = out_;
  out.clear();
  if (!cells.empty() && cursorShown_.value_or(true)) {
    out += "\x1b[?25l";  // no cursor flickering across the screen while drawing
    cursorShown_ = false;
  }
  out += cells;
  // A cursor the BIOS placed off the screen shows nowhere.
  if (next.cursorCell >= 0) {
    std::string& place = place_;
    place.clear();
    MoveTo(place, next.cursorColumn, next.cursorRow, next);
    // A cursor being moved while shown would be seen jumping: hide it first.
    if (!place.empty() && cursorShown_.value_or(true)) out += "\x1b[?25l";
    out += place;
    // The underlined cell is the cursor: the terminal's own stays hidden,
    // though it stands there for those that follow it (a screen reader).
    const bool shown = !output_.underlineCursor;
    if (shown) out += "\x1b[?25h";
    if (cells.empty() && place.empty() && cursorShown_ == shown) out.clear();
    cursorShown_ = shown;
  } else if (cursorShown_.value_or(true)) {
    out += "\x1b[?25l";
    cursorShown_ = false;
  }
  hasShown_ = true;
  everyRowNext_ = false;
  return out;
}

}  // namespace terminal
