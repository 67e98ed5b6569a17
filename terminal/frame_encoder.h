#pragma once
// The bytes that bring a terminal from the last frame it was sent to the
// next screen (screen.h). A palette fade changes what the terminal shows as
// it changed the CRT; how the colours are told depends on the terminal's
// colour depth, how the glyphs are on its character set. The encoder's work
// is in files by subject: the cells as the terminal is to show them
// (canonical_cell.cpp), the moves of its cursor (cursor_moves.cpp), the
// colour codes and runs of like cells (cell_runs.cpp), and the frame itself,
// row by row (frame_encoder.cpp).
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "terminal/charset_output.h"
#include "terminal/colour_depth.h"
#include "terminal/screen.h"

namespace terminal {

struct TerminalOutput {
  ColourDepth depth = ColourDepth::kTrueColour;
  GlyphOutput glyphs;
  int rows = Screen::kRows;  // the terminal's own height, for its real scrolls
  int columns = Screen::kColumns;  // its width: what is right of the picture is the shell's
  bool repeat = false;       // REP, CSI n b: the glyph before it n times more
  bool erase = false;        // ECH, CSI n X: n blanks from the cursor on
  bool cursorColour = false;  // OSC 12 gives the cursor the card's colour for it
  bool ctermPalette = false;  // the palette's entries go as CTerm's OSC 4 (cterm_look.h), not the console's
  bool pcAttributes = false;  // CTerm's attributes (capabilities.h): the full block as itself, SGR 22 for a dark ink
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
  // With an underlined cell for the cursor: the blink's phase, the underline
  // drawn while lit. A frame that turns it must look at the cursor's row.
  void SetCursorLit(bool lit) { cursorLit_ = lit; }
  bool CursorLit() const { return cursorLit_; }
  // The terminal's cell `column`, `row` is drawn again by the next frame,
  // whatever it shows.
  void ForgetCell(int column, int row);
  // The terminal's cursor position is unknown and its SGR reset (the next
  // frame is to follow SGR 0): what the next frame draws sets both afresh.
  void ForgetPen();
  // A frame has been sent since the picture was last unknown.
  bool HasShown() const { return hasShown_; }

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
  bool cursorLit_ = true;
};

}  // namespace terminal
