#pragma once
// Which cells of the monitor's picture may look different from the picture
// last drawn, found from the machine's change record (machine/changes.h)
// instead of by comparing screens: a cell written, a cell whose glyph was
// written, a cell in a colour whose DAC register or palette register now
// shows another colour, the cursor's old and new cell when it moved, was
// hidden or shown, or blinked. One reader: the monitor, on the program's
// thread.
#include <array>
#include <cstdint>

#include "machine/machine.h"
#include "render/text_mode.h"

namespace monitor {

class Damage {
 public:
  using Cells = std::array<bool, render::kTextCells>;

  // Anything changed since the last Take but the blink's phase.
  bool Pending(const machine::Machine& pc) const {
    return first_ || pc.Changes().Latest() != seen_ || pc.CursorCell() != cursor_;
  }
  // The cells to draw again for the machine now, the cursor lit or dark;
  // every cell the first time.
  const Cells& Take(const machine::Machine& pc, bool cursorLit);

  // What the last Take saw: the text colours, the cursor's cell and phase.
  const std::array<render::Rgb, 16>& Colours() const { return colours_; }
  int Cursor() const { return cursor_; }
  bool Lit() const { return lit_; }

 private:
  bool first_ = true;
  machine::ChangeRecord::Stamp seen_ = 0;
  int cursor_ = -1;
  bool lit_ = false;
  std::array<render::Rgb, 16> colours_{};
  Cells cells_{};
};

}  // namespace monitor
