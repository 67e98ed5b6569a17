/*
 * Turns the machine's text memory, colours and cursor into a Screen, either whole or by bringing
 * an earlier one up to date. Both ways build cells through one helper, so an updated screen
 * compares equal to a fresh one. An update first recolours cells from the colour numbers kept in
 * them, then reads again the rows stamped since the last look. The tracker's record describes one
 * Screen: if that is replaced, Forget has to come before the next Update.
 */
#include "terminal/screen.h"

#include "render/cp437.h"
#include "render/text_mode.h"
#include "terminal/glyphs.h"

namespace terminal {
namespace {

// Plane 0 holds the codes and plane 1 the attributes, a cell at every even
// offset (CharAt and AttrAt, read straight).
std::uint8_t CodeAt(const machine::Machine& pc, int cell) {
  return pc.planes().Read(0, static_cast<std::uint32_t>(cell * 2));
}
std::uint8_t AttrAt(const machine::Machine& pc, int cell) {
  return pc.planes().Read(1, static_cast<std::uint32_t>(cell * 2));
}

Cell CellOf(std::uint8_t code, std::uint8_t attr, bool known, const std::array<Rgb, 16>& colours) {
  Cell cell;
  cell.glyph = cp437::Shown(code);
  // Attribute 0x9E gives foreground 14 and background 1: 0x9E >> 4 is 9, and the mask leaves 1.
  cell.fgColour = attr & 0x0F;
  cell.bgColour = (attr >> 4) & 0x07;  // bit 7 is blink, never shown
  cell.fg = colours[cell.fgColour];
  cell.bg = colours[cell.bgColour];
  cell.known = known;
  // The number is copied with the colour, so a later fade recolours both halves alike.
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
  if (pc.CursorCell() < 0) return;  // nothing drawn in it
  // Read from the attribute, since a blank's cell has had its foreground number replaced by the
  // background's.
  s.cursorInkColour = AttrAt(pc, pc.CursorCell()) & 0x0F;
  s.cursorInk = s.colours[s.cursorInkColour];
}

}  // namespace

Screen ScreenOf(const machine::Machine& pc) {
  Screen s;
  // Filled before the cells, which look their colours up here.
  for (int c = 0; c < 16; ++c) s.colours[c] = pc.ColourOf(static_cast<std::uint8_t>(c));
  for (int at = 0; at < Screen::kColumns * Screen::kRows; ++at) {
    s.cells[at] = CellOf(CodeAt(pc, at), AttrAt(pc, at), pc.Changes().Written(at), s.colours);
  }
  s.cursorColumn = pc.CursorColumn();
  s.cursorRow = pc.CursorRow();
  s.cursorVisible = pc.CursorVisible();
  s.cursorCell = pc.CursorCell();
  s.scrolls = pc.Changes().Scrolls();
  SetCursorInk(s, pc);
  return s;
}

bool CellsSeen::Update(Screen& s, const machine::Machine& pc, Rows& changedRows) {
  // Compared before the lines below overwrite the old values.
  bool changed = s.cursorColumn != pc.CursorColumn() || s.cursorRow != pc.CursorRow() ||
                 s.cursorVisible != pc.CursorVisible() || s.scrolls != pc.Changes().Scrolls();
  s.cursorColumn = pc.CursorColumn();
  s.cursorRow = pc.CursorRow();
  s.cursorVisible = pc.CursorVisible();
  s.cursorCell = pc.CursorCell();
  s.scrolls = pc.Changes().Scrolls();
  std::array<Rgb, 16> colours;
  for (int c = 0; c < 16; ++c) colours[c] = pc.ColourOf(static_cast<std::uint8_t>(c));
  // A fade step writes only the DAC: every cell takes its new colours
  // without being read again, by the numbers ScreenOf left in it.
  if (colours != s.colours) {
    // Needs the old colours, so it comes before they are replaced.
    const std::uint32_t moved = render::ChangedColours(s.colours, colours);
    s.colours = colours;
    for (int at = 0; at < Screen::kCells; ++at) {
      Cell& cell = s.cells[at];
      if (!render::ShowsAnyOf(moved, cell.fgColour, cell.bgColour)) continue;
      const Rgb fg = colours[cell.fgColour], bg = colours[cell.bgColour];
      if (fg == cell.fg && bg == cell.bg) continue;
      cell.fg = fg;
      cell.bg = bg;
      changed = true;
      // Cell 165 is in row 165 / 80 = 2 and sets bit 2.
      changedRows |= Rows{1} << (at / Screen::kColumns);
    }
  }
  for (int row = 0; row < Screen::kRows; ++row) {
    if (!everyRow_ && pc.Changes().RowStamp(row) <= textWritesSeen_) continue;  // not written since the last look
    for (int at = row * Screen::kColumns; at < (row + 1) * Screen::kColumns; ++at) {
      const std::uint8_t code = CodeAt(pc, at), attr = AttrAt(pc, at);
      const bool known = pc.Changes().Written(at);
      // Code 0x41, attribute 0x1E, written: 0x11E41. Bits 17 and up stay zero, so kNone never
      // matches.
      const std::uint32_t read = code | attr << 8 | static_cast<std::uint32_t>(known) << 16;
      if (read == seen_[static_cast<std::size_t>(at)]) continue;
      seen_[static_cast<std::size_t>(at)] = read;
      const Cell cell = CellOf(code, attr, known, colours);
      // A space given only a new foreground reads differently but looks the same, so its row is
      // not marked.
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
  // Such a space under the cursor still changes the cursor's ink, which counts as a change without
  // marking a row.
  return changed || !(ink == s.cursorInk) || inkColour != s.cursorInkColour;
}

}  // namespace terminal
