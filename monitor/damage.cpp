/*
 * Finds the cells to draw again by comparing the change record's stamps with the latest one seen
 * at the previous call. Each call ends by storing what it saw, so a change is reported once.
 */
#include "monitor/damage.h"

namespace monitor {
namespace {
constexpr int kColumns = render::kTextColumns;
constexpr int kCells = render::kTextCells;

std::array<render::Rgb, 16> ColoursOf(const machine::Machine& pc) {
  return render::TextColours(pc.attribute().Palette().data(), pc.dac().Registers().data());
}
}  // namespace

const Damage::Cells& Damage::Take(const machine::Machine& pc, bool cursorLit) {
  const machine::ChangeRecord& record = pc.Changes();
  const int cursor = pc.CursorCell();
  const bool lit = cursor >= 0 && cursorLit;
  if (first_) {
    cells_.fill(true);
    colours_ = ColoursOf(pc);
  } else {
    cells_.fill(false);
    for (int row = 0; row < render::kTextRows; ++row) {
      // A row without a newer stamp is skipped whole, sparing 80 cell checks.
      if (record.RowStamp(row) <= seen_) continue;
      for (int n = row * kColumns; n < (row + 1) * kColumns; ++n) cells_[n] = record.CellStamp(n) > seen_;
    }
    if (record.LastGlyph() > seen_) {
      for (int n = 0; n < kCells; ++n)
        if (record.GlyphStamp(pc.planes().Read(0, 2 * n)) > seen_) cells_[n] = true;
    }
    if (record.LastColours() > seen_) {
      // The colours whose look changed, and every cell that shows one of them.
      const std::array<render::Rgb, 16> now = ColoursOf(pc);
      // The comparison needs the old colours, so it comes before they are replaced.
      const std::uint32_t changed = render::ChangedColours(colours_, now);
      colours_ = now;
      if (changed) {
        for (int n = 0; n < kCells; ++n) {
          // Attribute 1Eh is foreground 14 on background 1; bit 7 is masked off and picks no
          // colour.
          const std::uint8_t attr = pc.planes().Read(1, 2 * n);
          if (render::ShowsAnyOf(changed, attr & 15, (attr >> 4) & 7)) cells_[n] = true;
        }
      }
    }
    if (cursor != cursor_ || lit != lit_) {
      // The old cell is drawn again to wipe the cursor, the new one to show it.
      if (cursor_ >= 0) cells_[cursor_] = true;
      if (cursor >= 0) cells_[cursor] = true;
    }
  }
  first_ = false;
  seen_ = record.Latest();
  cursor_ = cursor;
  lit_ = lit;
  return cells_;
}

}  // namespace monitor
