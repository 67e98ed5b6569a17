#pragma once
// A font's 256 glyphs as a 16x16 table on the text screen, to be drawn in the
// font itself: code 16*r+c at row 5+r, column 17+3*c, with the low hex digit
// over each column and the high one beside each row.
#include <array>
#include <cstdint>

namespace render {

constexpr int kSheetTopRow = 5;
constexpr int kSheetLeftColumn = 17;
constexpr int kSheetColumnStep = 3;

// The sheet's 2000 cells, character then attribute: glyphs white on black,
// the digits dark grey, blanks elsewhere.
std::array<std::uint8_t, 4000> GlyphSheetCells();

}  // namespace render
