// Cells put with the colour codes they need, and runs of like cells as one
// glyph and a repeat or an erase.
#include <algorithm>

#include "terminal/control_codes.h"
#include "terminal/frame_encoder.h"
#include "terminal/glyphs.h"

namespace terminal {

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
      const std::size_t at = out.size();
      AppendColour(out, output_.depth, cell.fg, cell.fgColour, false);
      if (output_.pcAttributes && out.compare(at, 1, "3") == 0 && out.size() == at + 2) out.insert(at, "22;");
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

}  // namespace terminal
