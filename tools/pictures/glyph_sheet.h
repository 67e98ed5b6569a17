#pragma once
// A font's 256 glyphs as a 16x16 table on the text screen, drawn in the font
// itself: code 16*r+c at row 5+r, column 17+3*c, with the low hex digit over
// each column and the high one beside each row, in the VGA's power-on colours.
#include <cstdint>

#include "monitor/snapshot.h"

namespace pictures {

constexpr int kSheetTopRow = 5;
constexpr int kSheetLeftColumn = 17;
constexpr int kSheetColumnStep = 3;

monitor::Snapshot GlyphSheet(const std::uint8_t font[8192]);

}  // namespace pictures
