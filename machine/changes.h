#pragma once
// The one record of what the CPU has changed of what the CRT shows, kept as
// the card's parts are written: each text cell's character or attribute
// (planes 0 and 1), each glyph of the character generator (plane 2), the
// colours (a DAC register or an attribute palette register). Every change
// takes the next number of one count, and each part keeps the number of its
// last change, so any number of readers (a terminal's text, the monitor's
// picture) each keep the count they last saw and find what changed since
// without comparing any screen or picture. The cursor is the machine's own
// three numbers (column, row, shown), compared by a reader as they are.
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

  // The count so far: a reader that saw this has seen every change.
  Stamp Latest() const { return latest_; }

  void Cell(int cell) {
    cells_[static_cast<std::size_t>(cell)] = rows_[static_cast<std::size_t>(cell / kColumns)] = ++latest_;
  }
  void Glyph(int code) { glyphs_[static_cast<std::size_t>(code)] = lastGlyph_ = ++latest_; }
  void Colours() { lastColours_ = ++latest_; }
  // Every cell counts as changed (power-on, a whole screen's marks moved).
  void EveryCell() {
    ++latest_;
    cells_.fill(latest_);
    rows_.fill(latest_);
  }

  Stamp CellStamp(int cell) const { return cells_[static_cast<std::size_t>(cell)]; }
  Stamp RowStamp(int row) const { return rows_[static_cast<std::size_t>(row)]; }
  Stamp GlyphStamp(int code) const { return glyphs_[static_cast<std::size_t>(code)]; }
  Stamp LastGlyph() const { return lastGlyph_; }
  Stamp LastColours() const { return lastColours_; }

 private:
  Stamp latest_ = 0;
  std::array<Stamp, kCells> cells_{};
  std::array<Stamp, kRows> rows_{};
  std::array<Stamp, kGlyphs> glyphs_{};
  Stamp lastGlyph_ = 0;
  Stamp lastColours_ = 0;
};

}  // namespace machine
