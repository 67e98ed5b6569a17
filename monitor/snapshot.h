#pragma once
// What the CRT shows at one moment, copied out of the emulated card: the text
// cells (planes 0 and 1), the character generator (plane 2), the attribute
// palette, the DAC and the cursor. Two snapshots that are equal draw the same
// picture; the picture tool and every host that shows the card's pixels take
// their pictures from here.
#include <array>
#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace monitor {

struct Snapshot {
  std::array<std::uint8_t, 4000> cells{};  // character, attribute per cell
  std::array<std::uint8_t, 8192> font{};   // plane 2, 32 bytes a glyph
  std::array<std::uint8_t, 16> attributePalette{};
  std::array<std::uint8_t, 768> dac{};
  int cursorColumn = 0;  // from 1; 0 when the cursor is hidden or off the screen
  int cursorRow = 0;
  bool operator==(const Snapshot&) const = default;
  bool HasCursor() const { return cursorColumn != 0; }
};

Snapshot TakeSnapshot(const machine::Machine& pc);

// 720x400 RGB, as the VGA scans it out; the cursor drawn when `cursorLit` and
// the snapshot has one.
std::vector<std::uint8_t> Render(const Snapshot& shot, bool cursorLit = true);

}  // namespace monitor
