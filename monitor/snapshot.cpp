/*
 * Copies out of the emulated card what its text picture depends on, and draws from that copy
 * alone, so a snapshot can still be drawn after the machine has moved on.
 */
#include "monitor/snapshot.h"

#include "render/text_mode.h"

namespace monitor {

Snapshot TakeSnapshot(const machine::Machine& pc) {
  Snapshot s;
  for (int n = 0; n < render::kTextCells; ++n) {
    // Character and attribute of cell n share offset 2n, in planes 0 and 1.
    s.cells[2 * n] = pc.planes().Read(0, 2 * n);
    s.cells[2 * n + 1] = pc.planes().Read(1, 2 * n);
  }
  for (int i = 0; i < 8192; ++i) s.font[i] = pc.planes().Read(2, i);
  s.attributePalette = pc.attribute().Palette();
  s.dac = pc.dac().Registers();
  if (const int cursor = pc.CursorCell(); cursor >= 0) {
    // Counted from 1: cell 85 is column 6, row 2.
    s.cursorColumn = cursor % render::kTextColumns + 1;
    s.cursorRow = cursor / render::kTextColumns + 1;
  }
  return s;
}

std::vector<std::uint8_t> Render(const Snapshot& shot, bool cursorLit) {
  render::TextState state;
  state.cells = shot.cells.data();
  state.font = shot.font.data();
  state.attributePalette = shot.attributePalette.data();
  state.dac = shot.dac.data();
  if (cursorLit) {
    state.cursorCol = shot.cursorColumn;
    state.cursorRow = shot.cursorRow;
  }
  return render::RenderRgb(state);
}

}  // namespace monitor
