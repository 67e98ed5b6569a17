#pragma once
// render/: the VGA's text mode as characters and pictures, with no machine
// behind it: code page 437, UTF-8, the power-on colours and the colour a text
// colour shows, the 720x400 picture drawn whole or cell by cell, nearest-dot
// scaling, PNG. It includes the standard library, libpng and zlib only; every
// other folder may include it.
//
// The VGA's 80x25 colour text mode drawn as the card scans it out: 720x400
// pixels, a cell 9 dots wide and 16 scan lines high.

#include <array>
#include <cstdint>
#include <vector>

#include "render/vga_colour.h"

namespace render {

// The text mode's screen: 80 columns of 25 rows, a cell a character code and
// its attribute. Every part of the tree that counts cells takes them from here.
constexpr int kTextColumns = 80;
constexpr int kTextRows = 25;
constexpr int kTextCells = kTextColumns * kTextRows;
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;
constexpr int kTextWidth = kTextColumns * kCellWidth;   // 720
constexpr int kTextHeight = kTextRows * kCellHeight;    // 400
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

// The 16 text colours as the monitor shows them.
std::array<Rgb, 16> TextColours(const std::uint8_t* attributePalette, const std::uint8_t* dac);

// A fade writes only the DAC (or the palette): which text colours now look
// otherwise, a bit each (colour 0 the lowest), and whether a cell in
// foreground colour `fg` on background colour `bg` shows one of them. The
// cells that must be drawn again are found so, whatever draws them.
std::uint32_t ChangedColours(const std::array<Rgb, 16>& before, const std::array<Rgb, 16>& now);
inline bool ShowsAnyOf(std::uint32_t colours, int fg, int bg) { return ((colours >> fg) | (colours >> bg)) & 1; }

// One cell (column and row from 0) drawn into a 720x400 RGB picture: code
// `ch` in attribute `attr`, `glyph` its 16 scan lines, the cursor's lines
// on it when `cursor`. True when any of its dots changed. RenderRgb draws
// every cell so; a host keeping its picture draws only the changed ones.
bool DrawCell(std::uint8_t* rgb, int column, int row, std::uint8_t ch, std::uint8_t attr, const std::uint8_t* glyph,
              const std::array<Rgb, 16>& colours, bool cursor);

// A rectangle, of cells or of pixels: from `x`, `y` (from 0, the top left),
// `width` wide and `height` high. The one rectangle of the tree: the
// monitor's changed cells, the window's and the terminal's pictures.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  bool operator==(const Rect&) const = default;
};

// The marked cells (row by row, 80 a row) as rectangles: the runs of marked
// cells in each row, a run over the same columns on the rows below joined to
// it.
std::vector<Rect> RectsOf(const std::array<bool, kTextColumns * kTextRows>& marked);
// The smallest rectangle holding all of them; empty (no columns) for none.
Rect Bounds(const std::vector<Rect>& rects);

}  // namespace render
