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

#include "terminal/cterm_look.h"
#include "terminal/glyphs.h"

namespace terminal {
namespace {

constexpr char32_t kFullBlock = U'\u2588';
constexpr std::size_t kByColourOnly = 400;  // changed cells

void AppendNumber(std::string& out, unsigned n) {
  char digits[10];
  char* at = digits + sizeof digits;
  do {
    *--at = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n != 0);
  out.append(at, digits + sizeof digits);
}

std::size_t NumberLength(unsigned n) {
  std::size_t length = 1;
  while (n >= 10) n /= 10, ++length;
  return length;
}

std::size_t CursorPositionLength(int column, int row) {
  std::size_t length = 3;  // ESC [ H
  if (row > 0 || column > 0) length += NumberLength(static_cast<unsigned>(row + 1));
  if (column > 0) length += 1 + NumberLength(static_cast<unsigned>(column + 1));
  return length;
}

std::size_t CountedLength(int n) { return 3 + (n > 1 ? NumberLength(static_cast<unsigned>(n)) : 0); }

// CUP; rows and columns from 1, 1 left out.
void AppendCursorPosition(std::string& s, int column, int row) {
  s += "\x1b[";
  if (row > 0 || column > 0) AppendNumber(s, static_cast<unsigned>(row + 1));
  if (column > 0) {
    s += ';';
    AppendNumber(s, static_cast<unsigned>(column + 1));
  }
  s += 'H';
}

// A control with a count, the count left out when it is 1.
void AppendCounted(std::string& s, int n, char final) {
  s += "\x1b[";
  if (n > 1) AppendNumber(s, static_cast<unsigned>(n));
  s += final;
}

bool OnScreen(int column, int row) {
  return column >= 0 && column < Screen::kColumns && row >= 0 && row < Screen::kRows;
}


// Plane 0 holds the codes and plane 1 the attributes, a cell at every even
// offset (CharAt and AttrAt, read straight).
std::uint8_t CodeAt(const machine::Machine& pc, int cell) {
  return pc.planes.Read(0, static_cast<std::uint32_t>(cell * 2));
}
std::uint8_t AttrAt(const machine::Machine& pc, int cell) {
  return pc.planes.Read(1, static_cast<std::uint32_t>(cell * 2));
}

Cell CellOf(std::uint8_t code, std::uint8_t attr, bool known, const std::array<Rgb, 16>& colours) {
  Cell cell;
  cell.glyph = GlyphOf(code);
  cell.fgColour = attr & 0x0F;
  cell.bgColour = (attr >> 4) & 0x07;  // bit 7 is blink, never shown
  cell.fg = colours[cell.fgColour];
  cell.bg = colours[cell.bgColour];
  cell.known = known;
  if (ShowsOnlyBackground(cell.glyph)) {
    cell.fg = cell.bg;
    cell.fgColour = cell.bgColour;
  }
  if (ShowsOnlyForeground(cell.glyph)) {
    cell.bg = cell.fg;
    cell.bgColour = cell.fgColour;
  }
  return cell;
}

// The foreground of the cell under the cursor, in which the card draws it.
void SetCursorInk(Screen& s, const machine::Machine& pc) {
  s.cursorInk = {};
  s.cursorInkColour = 0;
  if (!pc.CursorVisible() || !OnScreen(pc.CursorColumn(), pc.CursorRow())) return;  // nothing drawn in it
  s.cursorInkColour = AttrAt(pc, pc.CursorRow() * Screen::kColumns + pc.CursorColumn()) & 0x0F;
  s.cursorInk = s.colours[s.cursorInkColour];
}

// How lit a colour is on a monochrome monitor: the grey the BIOS sums for
// it (30% red, 59% green, 11% blue).
int Grey(Rgb c) { return (77 * c.r + 150 * c.g + 29 * c.b) >> 8; }
constexpr int kLit = 40;      // dimmer is black: the card's blue (19) and black
constexpr int kBright = 192;  // as bright as white, yellow, light cyan: bold

}  // namespace

Screen Snapshot(const machine::Machine& pc) {
  Screen s;
  for (int c = 0; c < 16; ++c) s.colours[c] = pc.ColourOf(static_cast<std::uint8_t>(c));
  for (int at = 0; at < Screen::kColumns * Screen::kRows; ++at) {
    s.cells[at] = CellOf(CodeAt(pc, at), AttrAt(pc, at), pc.planes.Written(at), s.colours);
  }
  s.cursorColumn = pc.CursorColumn();
  s.cursorRow = pc.CursorRow();
  s.cursorVisible = pc.CursorVisible();
  s.scrolls = pc.ScreenScrolls();
  SetCursorInk(s, pc);
  return s;
}

bool CellsSeen::Update(Screen& s, const machine::Machine& pc, Rows& changedRows) {
  bool changed = s.cursorColumn != pc.CursorColumn() || s.cursorRow != pc.CursorRow() ||
                 s.cursorVisible != pc.CursorVisible() || s.scrolls != pc.ScreenScrolls();
  s.cursorColumn = pc.CursorColumn();
  s.cursorRow = pc.CursorRow();
  s.cursorVisible = pc.CursorVisible();
  s.scrolls = pc.ScreenScrolls();
  std::array<Rgb, 16> colours;
  for (int c = 0; c < 16; ++c) colours[c] = pc.ColourOf(static_cast<std::uint8_t>(c));
  // A fade step writes only the DAC: every cell takes its new colours
  // without being read again, by the numbers Snapshot left in it.
  if (colours != s.colours) {
    std::uint32_t moved = 0;  // the colour numbers whose colour changed
    for (int c = 0; c < 16; ++c) moved |= static_cast<std::uint32_t>(!(colours[c] == s.colours[c])) << c;
    s.colours = colours;
    for (int at = 0; at < Screen::kColumns * Screen::kRows; ++at) {
      Cell& cell = s.cells[at];
      if ((((moved >> cell.fgColour) | (moved >> cell.bgColour)) & 1) == 0) continue;
      const Rgb fg = colours[cell.fgColour], bg = colours[cell.bgColour];
      if (fg == cell.fg && bg == cell.bg) continue;
      cell.fg = fg;
      cell.bg = bg;
      changed = true;
      changedRows |= Rows{1} << (at / Screen::kColumns);
    }
  }
  for (int row = 0; row < Screen::kRows; ++row) {
    if (!everyRow_ && pc.Changes().RowStamp(row) <= textWritesSeen_) continue;  // not written since the last look
    for (int at = row * Screen::kColumns; at < (row + 1) * Screen::kColumns; ++at) {
      const std::uint8_t code = CodeAt(pc, at), attr = AttrAt(pc, at);
      const bool known = pc.planes.Written(at);
      const std::uint32_t read = code | attr << 8 | static_cast<std::uint32_t>(known) << 16;
      if (read == seen_[static_cast<std::size_t>(at)]) continue;
      seen_[static_cast<std::size_t>(at)] = read;
      const Cell cell = CellOf(code, attr, known, colours);
      if (cell == s.cells[at]) continue;
      s.cells[at] = cell;
      changed = true;
      changedRows |= Rows{1} << row;
    }
  }
  everyRow_ = false;
  textWritesSeen_ = pc.Changes().Latest();
  const Rgb ink = s.cursorInk;
  const std::uint8_t inkColour = s.cursorInkColour;
  SetCursorInk(s, pc);
  return changed || !(ink == s.cursorInk) || inkColour != s.cursorInkColour;
}

Cell FrameEncoder::CanonicalCell(Cell cell) const {
  const ColourDepth depth = output_.depth;
  if (depth == ColourDepth::kTrueColour && cell.known) {
    // The colours as they are; Snapshot has made the unseen one equal.
    cell.fgColour = cell.bgColour = 0;
    if (cell.glyph == kFullBlock) cell.glyph = U' ';
    return cell;
  }
  if (!cell.known && !keepUnknown_) cell.known = true;
  if (!cell.known) {
    cell = Cell{};
    cell.known = false;
    return cell;
  }
  if (depth == ColourDepth::kMono) {
    // Lit or dark, normal or bold: a cell whose background is lit is shown
    // in reverse video, its ink as bright as that background; a dark
    // foreground on a dark background shows nothing.
    int fgGrey = Grey(cell.fg);
    const int bgGrey = Grey(cell.bg);
    Cell m;
    m.glyph = cell.glyph == kFullBlock ? U' ' : cell.glyph;
    if (cell.glyph == kFullBlock) m.reverse = fgGrey >= kLit;
    else m.reverse = bgGrey >= kLit;
    if (!m.reverse && fgGrey < kLit) m.glyph = U' ';
    if (m.reverse && cell.glyph != kFullBlock) fgGrey = bgGrey;
    const std::uint8_t level = fgGrey >= kBright ? 255 : 170;
    if (m.reverse || !ShowsOnlyBackground(m.glyph)) m.fg = {level, level, level};
    return m;
  }
  // A full block drawn by the font leaves seams in many terminal fonts; a
  // blank on the block's colour fills the cell whatever the font.
  if (cell.glyph == kFullBlock) {
    cell.glyph = U' ';
    if (ShowableAsBackground(depth, cell.fg, cell.fgColour)) {
      cell.bg = cell.fg;
      cell.bgColour = cell.fgColour;
    } else {
      // Bright colours are foregrounds only there: reverse video makes the
      // foreground the cell's fill.
      cell.reverse = true;
      cell.fg = ShownColour(depth, cell.fg, false);
      if (depth != ColourDepth::kLinuxPalette) cell.fgColour = 0;
      cell.bg = cell.fg;
      cell.bgColour = cell.fgColour;
      return cell;
    }
  }
  cell.fg = ShownColour(depth, cell.fg, false);
  cell.bg = ShownColour(depth, cell.bg, true);
  if (depth != ColourDepth::kLinuxPalette) cell.fgColour = cell.bgColour = 0;
  if (ShowsOnlyBackground(cell.glyph)) {
    cell.fg = cell.bg;
    cell.fgColour = cell.bgColour;
  } else if (ShowsOnlyForeground(cell.glyph)) {
    cell.bg = cell.fg;
    cell.bgColour = cell.fgColour;
  }
  return cell;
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

// Bold for the bright, reverse video for a lit background; SGR 0 to turn
// either off, which every monochrome terminal knows (SGR 22 and 27 came later).
void FrameEncoder::PutMonochrome(std::string& out, const Cell& cell) {
  const bool inkFree = !cell.reverse && ShowsOnlyBackground(cell.glyph);
  const bool bold = fg_ && fg_->rgb.r == 255;
  const bool wantBold = inkFree ? bold : cell.fg.r == 255;
  if (!fg_ || (bold && !wantBold) || (reverse_ && !cell.reverse)) {
    out += "\x1b[0";
    if (wantBold) out += ";1";
    if (cell.reverse) out += ";7";
    out += 'm';
  } else if (wantBold != bold || cell.reverse != reverse_) {
    out += wantBold != bold ? (cell.reverse != reverse_ ? "\x1b[1;7m" : "\x1b[1m") : "\x1b[7m";
  }
  const std::uint8_t level = wantBold ? 255 : 170;
  fg_ = Ink{{level, level, level}, 0};
  bg_ = Ink{};
  reverse_ = cell.reverse;
}

void FrameEncoder::Put(std::string& out, const Cell& cell) {
  const Ink fg{cell.fg, cell.fgColour}, bg{cell.bg, cell.bgColour};
  const bool needFg = (cell.reverse || cell.cursorInk || !ShowsOnlyBackground(cell.glyph)) && fg_ != fg;
  const bool needBg = !cell.reverse && !ShowsOnlyForeground(cell.glyph) && bg_ != bg;
  const bool needReverse = cell.reverse != reverse_;
  const bool needUnderline = cell.underline != underline_;
  if (output_.depth == ColourDepth::kMono) {
    PutMonochrome(out, cell);
  } else if (needFg || needBg || needReverse || needUnderline) {
    out += "\x1b[";
    if (needUnderline) {
      out += cell.underline ? "4" : "24";
      underline_ = cell.underline;
      if (needReverse || needFg || needBg) out += ';';
    }
    if (needReverse) {
      out += cell.reverse ? "7" : "27";
      reverse_ = cell.reverse;
      if (needFg || needBg) out += ';';
    }
    if (needFg) {
      AppendColour(out, output_.depth, cell.fg, cell.fgColour, false);
      fg_ = fg;
    }
    if (needBg) {
      if (needFg) out += ';';
      AppendColour(out, output_.depth, cell.bg, cell.bgColour, true);
      bg_ = bg;
    }
    out += 'm';
  }
  output_.glyphs.Append(out, cell.glyph);
  // At the last column the terminal's cursor waits to wrap (or, in a wider
  // terminal, moves on): either way its place is taken as unknown.
  if (column_ + 1 >= Screen::kColumns) column_ = row_ = -1;
  else ++column_;
}

// The changed cell at `column` and, where the terminal repeats or erases,
// the run of cells like it that follows; `column` is left at the run's last.
void FrameEncoder::PutRun(std::string& out, const Screen& next, int row, int& column) {
  const Cell* line = &next.cells[row * Screen::kColumns];
  Put(out, line[column]);
  if (!output_.repeat && !output_.erase) return;
  const bool blank = ShowsOnlyBackground(line[column].glyph) && !line[column].reverse;
  if (!output_.repeat && !blank) return;
  int end = column + 1;
  while (end < Screen::kColumns && line[end] == line[column]) ++end;
  // libvterm (vim's and neovim's terminals) takes a repeat that ends just
  // before the row's last column as ending at it: the next glyph would wrap.
  if (output_.repeat && end == Screen::kColumns - 1) --end;
  const int more = end - column - 1;
  if (more <= 0) return;
  const std::size_t plain = static_cast<std::size_t>(more) * output_.glyphs.Length(line[column].glyph);
  // Erased cells take the background in use; the cursor stays, so it moves
  // on past them unless the row ends there.
  const bool forward = !output_.repeat && end < Screen::kColumns;
  if (CountedLength(more) * (forward ? 2 : 1) >= plain) return;
  AppendCounted(out, more, output_.repeat ? 'b' : 'X');
  if (forward) AppendCounted(out, more, 'C');
  column = end - 1;
  if (end < Screen::kColumns) column_ = end;
  else if (output_.repeat) column_ = row_ = -1;  // waits to wrap, as after the row's last glyph
  // (an erase to the row's end leaves the cursor just after the glyph put)
}

void FrameEncoder::SetPen(const Pen& p) {
  column_ = p.column;
  row_ = p.row;
  fg_ = p.fg;
  bg_ = p.bg;
  reverse_ = p.reverse;
  underline_ = p.underline;
}

// A run's cells are alike, so they share its colours: the changed ones in it
// come right after its first in either order, reading or by colour.
void FrameEncoder::DrawCells(std::string& out, const Screen& next, const std::vector<int>& order) {
  int runFrom = -1, runTo = -1;
  for (int i : order) {
    if (i >= runFrom && i <= runTo) continue;
    const int row = i / Screen::kColumns;
    int column = i % Screen::kColumns;
    MoveTo(out, column, row, next);
    PutRun(out, next, row, column);
    runFrom = i;
    runTo = row * Screen::kColumns + column;
  }
}

// The cells grouped by the colours they are drawn in, each group in reading
// order, the groups in the order their first cells come.
std::vector<int> FrameEncoder::ByColour(const Screen& next, const std::vector<int>& cells) {
  struct Key {
    Ink fg, bg;
    bool reverse, underline;
    bool operator==(const Key&) const = default;
  };
  std::vector<Key> keys;
  std::vector<std::pair<int, int>> grouped;  // group, cell
  grouped.reserve(cells.size());
  for (int i : cells) {
    const Cell& c = next.cells[static_cast<std::size_t>(i)];
    Key k{{c.fg, c.fgColour}, {c.bg, c.bgColour}, c.reverse, c.underline};
    if (ShowsOnlyBackground(c.glyph) && !c.reverse && !c.cursorInk) k.fg = {};  // a blank takes any foreground
    auto at = std::find(keys.begin(), keys.end(), k);
    if (at == keys.end()) at = keys.insert(keys.end(), k);
    grouped.push_back({static_cast<int>(at - keys.begin()), i});
  }
  std::stable_sort(grouped.begin(), grouped.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> order;
  order.reserve(grouped.size());
  for (const auto& g : grouped) order.push_back(g.second);
  return order;
}

// The row's cells as the terminal is to show them, into what it shows, each
// one that differs noted to be drawn.
void FrameEncoder::UpdateRow(const Screen& raw, int row) {
  const bool trueColour = output_.depth == ColourDepth::kTrueColour;
  const int cursorAt = raw.cursorVisible && raw.cursorRow == row && OnScreen(raw.cursorColumn, raw.cursorRow) &&
                               output_.depth != ColourDepth::kMono
                           ? row * Screen::kColumns + raw.cursorColumn
                           : -1;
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
    if (i == cursorAt && cell.known && !cell.reverse && output_.underlineCursor) cell.underline = true;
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
  if (!output_.cursorColour || !next.cursorVisible || !OnScreen(next.cursorColumn, next.cursorRow)) return;
  if (cursorInkSent_ == next.cursorInk) return;
  const Rgb c = next.cursorInk;
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\x1b]12;#";
  for (std::uint8_t v : {c.r, c.g, c.b}) {
    out += kHex[v >> 4];
    out += kHex[v & 15];
  }
  out += "\x1b\\";
  cursorInkSent_ = c;
}

const std::string& FrameEncoder::Encode(const Screen& raw, Rows changedRows) {
  std::string& cells = cells_;
  cells.clear();
  Palette(cells, raw.colours);
  if (Scroll(cells, raw.scrolls) || !hasShown_ || everyRowNext_) changedRows = kEveryRow;
  if (raw.cursorVisible && OnScreen(raw.cursorColumn, raw.cursorRow)) changedRows |= Rows{1} << raw.cursorRow;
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
  if (next.cursorVisible && OnScreen(next.cursorColumn, next.cursorRow)) {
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
