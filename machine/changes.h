#pragma once
// The one record of what the CPU has changed of what the CRT shows, kept as
// the card's parts and the video BIOS are written: each text cell's
// character or attribute (planes 0 and 1), each glyph of the character
// generator (plane 2), the colours (a DAC register or an attribute palette
// register), the cursor (moved, hidden or shown) and a whole-screen scroll,
// a move of its rows up. Every change takes the next number of one count,
// and each part keeps the number of its last change, so any number of
// readers (a terminal's text, the monitor's picture) each keep the count
// they last saw and find what changed since without comparing any screen or
// picture. What is not here does not change the picture: a register that
// steers the memory window (the font plane opened and closed), a read, a
// bell. The record also keeps which text cells the program has written
// since power-on: a host showing the screen in a terminal leaves the others
// as the terminal showed them, and a scroll moves those marks with the rows.
#include <algorithm>
#include <array>
#include <cstdint>

#include "render/text_mode.h"

namespace machine {

class ChangeRecord {
 public:
  using Stamp = std::uint64_t;
  static constexpr int kColumns = render::kTextColumns;
  static constexpr int kCells = render::kTextCells;
  static constexpr int kRows = render::kTextRows;
  static constexpr int kGlyphs = 256;
  using WrittenMarks = std::array<bool, kCells>;

  // The count so far: a reader that saw this has seen every change.
  Stamp Latest() const { return latest_; }

  void Cell(int cell) {
    written_[static_cast<std::size_t>(cell)] = true;
    cells_[static_cast<std::size_t>(cell)] = rows_[static_cast<std::size_t>(cell / kColumns)] = ++latest_;
  }
  void Glyph(int code) { glyphs_[static_cast<std::size_t>(code)] = lastGlyph_ = ++latest_; }
  void Colours() { lastColours_ = ++latest_; }
  void Cursor() { lastCursor_ = ++latest_; }
  // The whole screen scrolled up `lines` rows, its cells moved (each moved
  // cell recorded as written by the move): the marks `before` the move go
  // up with them, and the rows scrolled in are not the program's.
  void ScreenScrolled(int lines, const WrittenMarks& before) {
    const auto n = static_cast<std::ptrdiff_t>(lines) * kColumns;
    std::copy(before.begin() + n, before.end(), written_.begin());
    std::fill(written_.end() - n, written_.end(), false);
    scrolls_ += static_cast<std::uint32_t>(lines);
    lastScroll_ = ++latest_;
  }
  // Power-on: every cell counts as changed, none as written by the program.
  void PowerOn() {
    ++latest_;
    cells_.fill(latest_);
    rows_.fill(latest_);
    written_.fill(false);
  }

  Stamp CellStamp(int cell) const { return cells_[static_cast<std::size_t>(cell)]; }
  Stamp RowStamp(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  Stamp GlyphStamp(int code) const { return glyphs_[static_cast<std::size_t>(code)]; }
  Stamp LastGlyph() const { return lastGlyph_; }
  Stamp LastColours() const { return lastColours_; }
  Stamp LastCursor() const { return lastCursor_; }
  Stamp LastScroll() const { return lastScroll_; }
  // Rows the whole screen has scrolled up (int 10h AH=06h, teletype).
  std::uint32_t Scrolls() const { return scrolls_; }
  // The text cell (0-1999) has had its character or attribute written.
  bool Written(int cell) const { return written_[static_cast<std::size_t>(cell)]; }
  const WrittenMarks& Marks() const { return written_; }

 private:
  Stamp latest_ = 0;
  std::array<Stamp, kCells> cells_{};
  std::array<Stamp, kRows> rows_{};
  std::array<Stamp, kGlyphs> glyphs_{};
  Stamp lastGlyph_ = 0;
  Stamp lastColours_ = 0;
  Stamp lastCursor_ = 0;
  Stamp lastScroll_ = 0;
  std::uint32_t scrolls_ = 0;
  WrittenMarks written_{};
};

}  // namespace machine
