/*
 * Fills a whole text screen with blanks, then writes the hex labels and the 256 glyph codes over
 * them.
 */
#include "render/glyph_sheet.h"

namespace render {

namespace {
constexpr std::uint8_t kGlyphColour = 0x0F;  // white on black
constexpr std::uint8_t kLabelColour = 0x08;  // dark grey on black
constexpr char kHex[] = "0123456789ABCDEF";

// Column and row count from 1: column 17, row 5 is cell 4 * 80 + 16 = 336, bytes 672 and 673.
void Put(std::array<std::uint8_t, 4000>& cells, int column, int row, std::uint8_t code, std::uint8_t attribute) {
  const int n = (row - 1) * 80 + (column - 1);
  cells[2 * n] = code;
  cells[2 * n + 1] = attribute;
}
}  // namespace

std::array<std::uint8_t, 4000> GlyphSheetCells() {
  // The array starts uninitialised, so the blanking loop must reach all 2000 cells before anything
  // is placed.
  std::array<std::uint8_t, 4000> cells;
  for (int n = 0; n < 2000; ++n) {
    cells[2 * n] = ' ';
    cells[2 * n + 1] = 0x07;
  }
  for (int c = 0; c < 16; ++c)
    Put(cells, kSheetLeftColumn + kSheetColumnStep * c, kSheetTopRow - 2, kHex[c], kLabelColour);
  for (int r = 0; r < 16; ++r) {
    Put(cells, kSheetLeftColumn - 4, kSheetTopRow + r, kHex[r], kLabelColour);
    for (int c = 0; c < 16; ++c)
      Put(cells, kSheetLeftColumn + kSheetColumnStep * c, kSheetTopRow + r, static_cast<std::uint8_t>(16 * r + c),
          kGlyphColour);
  }
  return cells;
}

}  // namespace render
