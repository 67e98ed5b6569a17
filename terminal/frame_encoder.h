#pragma once
// The machine's screen as a terminal shows it, and the bytes that bring a
// terminal from the last frame it was sent to the next one. Colours go out as
// 24-bit SGR: a cell's foreground (attribute bits 0-3) and background (bits
// 4-6) pass through the attribute controller's palette and the DAC, so a
// palette fade changes what the terminal shows as it changed the CRT.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "machine/machine.h"
#include "render/vga_colour.h"

namespace terminal {

using Rgb = render::Rgb;

struct Cell {
  char32_t glyph = U' ';
  Rgb fg, bg;
  bool operator==(const Cell&) const = default;
};

struct Screen {
  static constexpr int kColumns = machine::Machine::kColumns;
  static constexpr int kRows = machine::Machine::kRows;
  std::array<Cell, kColumns * kRows> cells{};
  int cursorColumn = 0;  // from 0
  int cursorRow = 0;
  bool cursorVisible = true;
  bool operator==(const Screen&) const = default;
};

// What the CRT shows now. A colour that cannot be seen (the foreground of a
// space, the background of a full block) is stored equal to the other one, so
// that two screens that look the same compare equal.
Screen Snapshot(const machine::Machine& pc);

class FrameEncoder {
 public:
  // The bytes that turn the terminal's picture into `next`: only the cells
  // that differ, then the cursor at its place. Empty when nothing changed.
  std::string Encode(const Screen& next);
  // The terminal's picture is unknown (cleared, resized, resumed): the next
  // frame draws every cell and sets colours and cursor afresh.
  void Invalidate();

 private:
  // Only to a place among the 80x25 cells.
  void MoveTo(std::string& out, int column, int row, const Screen& next);
  void Put(std::string& out, const Cell& cell);

  std::optional<Screen> shown_;
  int column_ = -1, row_ = -1;  // the terminal's cursor; -1 when not known
  std::optional<Rgb> fg_, bg_;
  std::optional<bool> cursorShown_;
};

}  // namespace terminal
