#pragma once
// The VGA's 80x25 colour text mode drawn as the card scans it out: 720x400
// pixels, a cell 9 dots wide and 16 scan lines high.

#include <cstdint>
#include <vector>

namespace render {

constexpr int textColumns = 80;
constexpr int textRows = 25;
constexpr int cellWidth = 9;
constexpr int cellHeight = 16;
constexpr int textWidth = textColumns * cellWidth;   // 720
constexpr int textHeight = textRows * cellHeight;    // 400
// CRTC cursor start (0Ah) and end (0Bh) as the BIOS sets them for the 16-line
// text modes: the underline cursor on scan lines 13 and 14 of its cell.
constexpr int kCursorStart = 13;
constexpr int kCursorEnd = 14;

struct TextState {
  const std::uint8_t* cells = nullptr;             // 4000 bytes: character, attribute
  const std::uint8_t* font = nullptr;              // 8192 bytes: 32 per glyph, rows 0-15 shown
  const std::uint8_t* attributePalette = nullptr;  // 16 registers, 6 bits each
  const std::uint8_t* dac = nullptr;               // 768 bytes: red, green, blue, 6 bits each
  int cursorCol = 0;  // 1-based; 0 = no cursor shown
  int cursorRow = 0;
};

// 720*400 pixels, 3 bytes each (red, green, blue), row by row from the top.
std::vector<std::uint8_t> RenderRgb(const TextState& state);

}  // namespace render
