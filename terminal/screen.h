#pragma once
// The machine's screen as a terminal is to show it: each text cell's glyph
// and the colours the attribute controller's palette and the DAC give its
// foreground (attribute bits 0-3) and background (bits 4-6), the cursor and
// the cell it is drawn in, and the rows the whole screen has scrolled; and
// the tracker that brings such a screen up to the machine reading again only
// what the CPU changed.
#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "machine/machine.h"
#include "terminal/colour_depth.h"

namespace terminal {

struct Cell {
  char32_t glyph = U' ';
  Rgb fg, bg;
  std::uint8_t fgColour = 0, bgColour = 0;  // the text mode's colour numbers
  // False for a cell the program has not written since it started: the
  // terminal still shows there what it showed before (the shell's lines).
  bool known = true;
  // Shown in reverse video: a blank whose foreground fills the cell, for a
  // full block in a colour the terminal has only as a foreground.
  bool reverse = false;
  // The terminal's cursor stands here: its foreground is sent even on a
  // blank, since terminals draw the cursor in the cell's foreground.
  bool cursorInk = false;
  // Underlined (SGR 4): the card's cursor, where the terminal's own cannot
  // be made to look like it.
  bool underline = false;
  // The cell's bytes without a gap, so that two cells compare as two words:
  // a frame compares all 2000 of them with the last one.
  bool operator==(const Cell& o) const { return std::memcmp(this, &o, sizeof(Cell)) == 0; }
};
static_assert(sizeof(Cell) == 16 && std::has_unique_object_representations_v<Cell>);

struct Screen {
  static constexpr int kColumns = machine::Machine::kColumns;
  static constexpr int kRows = machine::Machine::kRows;
  static constexpr int kCells = machine::Machine::kColumns * machine::Machine::kRows;
  std::array<Cell, kCells> cells{};
  int cursorColumn = 0;  // from 0
  int cursorRow = 0;
  bool cursorVisible = true;
  int cursorCell = -1;  // where the CRT draws it (Machine::CursorCell), -1 nowhere
  std::array<Rgb, 16> colours{};  // each text colour as the DAC shows it
  std::uint32_t scrolls = 0;      // rows the whole screen has scrolled up since start
  // The card draws its cursor in the foreground of the cell under it.
  Rgb cursorInk;
  std::uint8_t cursorInkColour = 0;  // that foreground's text colour number
  // Two screens look the same whatever the colours that no cell shows.
  bool operator==(const Screen& o) const {
    return cells == o.cells && cursorColumn == o.cursorColumn && cursorRow == o.cursorRow &&
           cursorVisible == o.cursorVisible && scrolls == o.scrolls && cursorInk == o.cursorInk &&
           cursorInkColour == o.cursorInkColour;
  }
};

// A set of the screen's rows, row 0 the lowest bit.
using Rows = std::uint32_t;
constexpr Rows kEveryRow = (Rows{1} << Screen::kRows) - 1;

// What the CRT shows now. A colour that cannot be seen (the foreground of a
// space, the background of a full block) is stored equal to the other one, so
// that two screens that look the same compare equal.
Screen ScreenOf(const machine::Machine& pc);

// Each text cell's code, attribute and write mark as ScreenOf last read them
// into a screen, so that the next look reads again only the rows the program
// has written since, and of those only the cells it changed.
class CellsSeen {
 public:
  void Forget() {
    seen_.fill(kNone);
    everyRow_ = true;
  }
  // `shot` brought up to what the CRT shows now, as ScreenOf would take it.
  // True when it looks different from before (what Screen's == tells); the
  // rows whose cells changed are added to `changedRows`.
  bool Update(Screen& shot, const machine::Machine& pc, Rows& changedRows);

 private:
  static constexpr std::uint32_t kNone = ~0u;  // no cell reads as this
  std::array<std::uint32_t, Screen::kCells> seen_ = Unseen();
  bool everyRow_ = true;            // nothing read yet: no row can be skipped
  std::uint64_t textWritesSeen_ = 0;  // the machine's change count at the last look
  static std::array<std::uint32_t, Screen::kCells> Unseen() {
    std::array<std::uint32_t, Screen::kCells> a;
    a.fill(kNone);
    return a;
  }
};

}  // namespace terminal
