#pragma once
// What the CRT shows at one moment, copied out of the emulated card: the text
// cells, the character generator, the attribute palette, the DAC and the
// cursor. Two snapshots that are equal draw the same picture.
#include <array>
#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace pictures {

struct Snapshot {
  std::array<std::uint8_t, 4000> cells{};  // character, attribute per cell
  std::array<std::uint8_t, 8192> font{};   // plane 2, 32 bytes a glyph
  std::array<std::uint8_t, 16> attributePalette{};
  std::array<std::uint8_t, 768> dac{};
  int cursorColumn = 0;  // from 1; 0 when the cursor is hidden
  int cursorRow = 0;
  bool operator==(const Snapshot&) const = default;
};

Snapshot TakeSnapshot(const machine::Machine& pc);

// 720x400 RGB, as the VGA scans it out.
std::vector<std::uint8_t> Render(const Snapshot& shot);

}  // namespace pictures
