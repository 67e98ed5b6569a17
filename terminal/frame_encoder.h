#pragma once
// The machine's screen as a terminal shows it, and the bytes that bring a
// terminal from the last frame it was sent to the next one. A cell's
// foreground (attribute bits 0-3) and background (bits 4-6) pass through the
// attribute controller's palette and the DAC, so a palette fade changes what
// the terminal shows as it changed the CRT; how the colours are told depends
// on the terminal's colour depth, how the glyphs are on its character set.
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "machine/machine.h"
#include "terminal/charset_output.h"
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
  std::array<Cell, kColumns * kRows> cells{};
  int cursorColumn = 0;  // from 0
  int cursorRow = 0;
  bool cursorVisible = true;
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
Screen Snapshot(const machine::Machine& pc);

// Each text cell's code, attribute and write mark as Snapshot last read them
// into a screen, so that the next look reads again only the rows the program
// has written since, and of those only the cells it changed.
class CellsSeen {
 public:
  void Forget() {
    seen_.fill(kNone);
    everyRow_ = true;
  }
  // `shot` brought up to what the CRT shows now, as Snapshot would take it.
  // True when it looks different from before (what Screen's == tells); the
  // rows whose cells changed are added to `changedRows`.
  bool Update(Screen& shot, const machine::Machine& pc, Rows& changedRows);

 private:
  static constexpr std::uint32_t kNone = ~0u;  // no cell reads as this
  std::array<std::uint32_t, Screen::kColumns * Screen::kRows> seen_ = Unseen();
  bool everyRow_ = true;            // nothing read yet: no row can be skipped
  std::uint64_t textWritesSeen_ = 0;  // the machine's change count at the last look
  static std::array<std::uint32_t, Screen::kColumns * Screen::kRows> Unseen() {
    std::array<std::uint32_t, Screen::kColumns * Screen::kRows> a;
    a.fill(kNone);
    return a;
  }
};

struct TerminalOutput {
  ColourDepth depth = ColourDepth::kTrueColour;
  GlyphOutput glyphs;
  int rows = Screen::kRows;  // the terminal's own height, for its real scrolls
  int columns = Screen::kColumns;  // its width: what is right of the picture is the shell's
  bool repeat = false;       // REP, CSI n b: the glyph before it n times more
  bool erase = false;        // ECH, CSI n X: n blanks from the cursor on
  bool cursorColour = false;  // OSC 12 gives the cursor the card's colour for it
  bool ctermPalette = false;  // the palette's entries go as CTerm's OSC 4 (cterm_look.h), not the console's
  // The terminal's cursor stays hidden and the cell under the card's is
  // underlined in its foreground, as the card draws its cursor.
  bool underlineCursor = false;
};

// OSC 112: the terminal's own cursor colour back.
inline constexpr char kCursorColourReset[] = "\x1b]112\x1b\\";

class FrameEncoder {
 public:
  FrameEncoder() = default;
  explicit FrameEncoder(TerminalOutput output) : output_(std::move(output)) {}

  // The bytes that turn the terminal's picture into `next`: only the cells
  // that differ, then the cursor at its place. Empty when nothing changed.
  // `changedRows` holds at least every row whose cells differ from those of
  // the screen last encoded; the others are not looked at again.
  // The bytes stay until the next call.
  const std::string& Encode(const Screen& next, Rows changedRows = kEveryRow);
  // The terminal's picture is unknown (cleared, resized, resumed): the next
  // frame draws every cell and sets colours and cursor afresh.
  void Invalidate();
  // The terminal shows what it showed before the program, with its cursor
  // at `column`, `row`: cells are drawn only once the program writes them,
  // and the screen's scrolls go out as the terminal's own.
  void StartOver(int column, int row);

  // The terminal's own size: its last row is where a real scroll is made,
  // and right of the picture what the shell left is erased.
  void SetTerminalSize(int columns, int rows) {
    output_.columns = columns;
    output_.rows = rows;
  }
  const TerminalOutput& output() const { return output_; }

 private:
  struct Ink {
    Rgb rgb;
    std::uint8_t number = 0;
    bool operator==(const Ink&) const = default;
  };
  struct Pen {  // what the terminal's cursor and SGR are known to be
    int column, row;
    std::optional<Ink> fg, bg;
    bool reverse;
    bool underline;
  };
  void SetPen(const Pen& p);
  void DrawCells(std::string& out, const Screen& next, const std::vector<int>& order);
  static std::vector<int> ByColour(const Screen& next, const std::vector<int>& cells);
  Cell CanonicalCell(Cell raw) const;
  void UpdateRow(const Screen& raw, int row);
  bool Scroll(std::string& out, std::uint32_t scrolls);
  void Palette(std::string& out, const std::array<Rgb, 16>& colours);
  void MoveTo(std::string& out, int column, int row, const Screen& next);
  void Put(std::string& out, const Cell& cell);
  void PutRun(std::string& out, const Screen& next, int row, int& column);
  void PutMonochrome(std::string& out, const Cell& cell);
  void EraseRightOfPicture(std::string& out, Rows rows);
  void CursorColour(std::string& out, const Screen& next);

  TerminalOutput output_;
  // What the terminal shows, when `hasShown_`; a frame brings the rows it
  // looks at up to the next screen in place before it draws them.
  Screen shown_;
  bool hasShown_ = false;
  bool everyRowNext_ = true;  // the next frame looks at every row, whatever it is told
  // A frame's cells to draw and its bytes, kept for their room.
  std::vector<int> changed_;
  std::string cells_, byColour_, place_, out_;
  int column_ = -1, row_ = -1;  // the terminal's cursor; -1 when not known
  std::optional<Ink> fg_, bg_;
  bool reverse_ = false;  // SGR 7 in use
  bool underline_ = false;  // SGR 4 in use
  std::optional<bool> cursorShown_;
  bool paletteSent_ = false;
  bool keepUnknown_ = false;  // unwritten cells left as they are, since StartOver
  Rows erasedRight_ = 0;      // rows with nothing of the shell's right of the picture
  std::optional<Rgb> cursorInkSent_;  // the cursor colour OSC 12 last set
};

}  // namespace terminal
