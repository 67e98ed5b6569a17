#include "tools/pictures/glyph_sheet.h"

#include <algorithm>

#include "render/vga_palette.h"

namespace pictures {

namespace {
constexpr std::uint8_t kGlyphColour = 0x0F;  // white on black
constexpr std::uint8_t kLabelColour = 0x08;  // dark grey on black
constexpr char kHex[] = "0123456789ABCDEF";

void Put(monitor::Snapshot& s, int column, int row, std::uint8_t code, std::uint8_t attribute) {
  const int n = (row - 1) * 80 + (column - 1);
  s.cells[2 * n] = code;
  s.cells[2 * n + 1] = attribute;
}
}  // namespace

monitor::Snapshot GlyphSheet(const std::uint8_t font[8192]) {
  monitor::Snapshot s;
  for (int n = 0; n < 2000; ++n) {
    s.cells[2 * n] = ' ';
    s.cells[2 * n + 1] = 0x07;
  }
  std::copy(font, font + 8192, s.font.begin());
  std::copy(std::begin(render::powerOnAttributePalette), std::end(render::powerOnAttributePalette),
            s.attributePalette.begin());
  std::copy(std::begin(render::powerOnDac), std::end(render::powerOnDac), s.dac.begin());
  for (int c = 0; c < 16; ++c) Put(s, kSheetLeftColumn + kSheetColumnStep * c, kSheetTopRow - 2, kHex[c], kLabelColour);
  for (int r = 0; r < 16; ++r) {
    Put(s, kSheetLeftColumn - 4, kSheetTopRow + r, kHex[r], kLabelColour);
    for (int c = 0; c < 16; ++c)
      Put(s, kSheetLeftColumn + kSheetColumnStep * c, kSheetTopRow + r, static_cast<std::uint8_t>(16 * r + c), kGlyphColour);
  }
  return s;
}

}  // namespace pictures
