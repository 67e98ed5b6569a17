#include "monitor/damage.h"

namespace monitor {
namespace {
constexpr int kColumns = render::textColumns;
constexpr int kCells = render::textColumns * render::textRows;

std::array<render::Rgb, 16> ColoursOf(const machine::Machine& pc) {
  return render::TextColours(pc.attribute.Palette().data(), pc.dac.Registers().data());
}
}  // namespace

int Damage::CursorCell(const machine::Machine& pc) {
  if (!pc.CursorVisible() || pc.CursorColumn() < 0 || pc.CursorRow() < 0 || pc.CursorColumn() >= kColumns ||
      pc.CursorRow() >= render::textRows)
    return -1;
  return pc.CursorRow() * kColumns + pc.CursorColumn();
}

const Damage::Cells& Damage::Take(const machine::Machine& pc, bool cursorLit) {
  const machine::ChangeRecord& record = pc.Changes();
  const int cursor = CursorCell(pc);
  const bool lit = cursor >= 0 && cursorLit;
  if (first_) {
    cells_.fill(true);
    colours_ = ColoursOf(pc);
  } else {
    cells_.fill(false);
    for (int row = 0; row < render::textRows; ++row) {
      if (record.RowStamp(row) <= seen_) continue;
      for (int n = row * kColumns; n < (row + 1) * kColumns; ++n) cells_[n] = record.CellStamp(n) > seen_;
    }
    if (record.LastGlyph() > seen_) {
      for (int n = 0; n < kCells; ++n)
        if (record.GlyphStamp(pc.planes.Read(0, 2 * n)) > seen_) cells_[n] = true;
    }
    if (record.LastColours() > seen_) {
      // The colours whose look changed, and every cell that shows one of them.
      const std::array<render::Rgb, 16> now = ColoursOf(pc);
      unsigned changed = 0;
      for (int c = 0; c < 16; ++c)
        if (!(now[c] == colours_[c])) changed |= 1u << c;
      colours_ = now;
      if (changed) {
        for (int n = 0; n < kCells; ++n) {
          const std::uint8_t attr = pc.planes.Read(1, 2 * n);
          if ((changed >> (attr & 15) | changed >> ((attr >> 4) & 7)) & 1) cells_[n] = true;
        }
      }
    }
    if (cursor != cursor_ || lit != lit_) {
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
