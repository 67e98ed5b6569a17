#include "render/text_mode.h"

#include <algorithm>
#include <cstring>

namespace render {

std::uint32_t ChangedColours(const std::array<Rgb, 16>& before, const std::array<Rgb, 16>& now) {
  std::uint32_t changed = 0;
  for (int c = 0; c < 16; ++c) changed |= static_cast<std::uint32_t>(!(now[c] == before[c])) << c;
  return changed;
}

std::array<Rgb, 16> TextColours(const std::uint8_t* attributePalette, const std::uint8_t* dac) {
  std::array<Rgb, 16> colours;
  for (int c = 0; c < 16; ++c) colours[static_cast<std::size_t>(c)] = TextColour(attributePalette, dac, c);
  return colours;
}

bool DrawCell(std::uint8_t* rgb, int col, int row, std::uint8_t ch, std::uint8_t attr, const std::uint8_t* glyph,
              const std::array<Rgb, 16>& colours, bool cursorHere) {
  // Bit 7 is blink in this mode, not background intensity.
  const Rgb fg = colours[attr & 15];
  const Rgb bg = colours[(attr >> 4) & 7];
  // Line-graphics mode: the 9th dot of C0h-DFh copies the 8th so that box
  // and block characters join up; every other code has a blank 9th dot.
  const bool lineGraphics = ch >= 0xC0 && ch <= 0xDF;
  const std::uint8_t inks[2][3] = {{bg.r, bg.g, bg.b}, {fg.r, fg.g, fg.b}};
  bool changed = false;
  std::uint8_t line[kCellWidth * 3];
  int built = -1;  // the dots `line` holds: 8 bits and the 9th; scan lines repeat
  for (int l = 0; l < kCellHeight; ++l) {
    std::uint8_t bits = glyph[l];
    // The cursor, at the shape the BIOS sets for this mode (cursor start
    // 0Dh, end 0Eh), covers scan lines 13 and 14, all nine dots, in the
    // cell's foreground colour.
    const bool cursorLine = cursorHere && l >= kCursorStart && l <= kCursorEnd;
    if (cursorLine) bits = 0xFF;
    const int ninth = (lineGraphics || cursorLine) && (bits & 1);
    const int dots = bits << 1 | ninth;
    if (dots != built) {
      for (int dot = 0; dot < kCellWidth; ++dot) std::memcpy(&line[dot * 3], inks[(dots >> (8 - dot)) & 1], 3);
      built = dots;
    }
    std::uint8_t* px = &rgb[((static_cast<std::size_t>(row) * kCellHeight + l) * kTextWidth +
                             static_cast<std::size_t>(col) * kCellWidth) * 3];
    if (std::memcmp(px, line, sizeof line) != 0) {
      std::memcpy(px, line, sizeof line);
      changed = true;
    }
  }
  return changed;
}

std::vector<std::uint8_t> RenderRgb(const TextState& s) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(kTextWidth) * kTextHeight * 3);
  const std::array<Rgb, 16> colours = TextColours(s.attributePalette, s.dac);
  for (int row = 0; row < kTextRows; ++row) {
    for (int col = 0; col < kTextColumns; ++col) {
      const int n = row * kTextColumns + col;
      const std::uint8_t ch = s.cells[2 * n];
      DrawCell(rgb.data(), col, row, ch, s.cells[2 * n + 1], &s.font[ch * 32], colours,
               s.cursorCol == col + 1 && s.cursorRow == row + 1);
    }
  }
  return rgb;
}

std::vector<Rect> RectsOf(const std::array<bool, kTextColumns * kTextRows>& marked) {
  std::vector<Rect> rects;
  std::size_t rowStart = 0;  // the first rectangle that may take runs of the row below
  for (int row = 0; row < kTextRows; ++row) {
    const std::size_t above = rects.size();
    for (int col = 0; col < kTextColumns;) {
      if (!marked[static_cast<std::size_t>(row * kTextColumns + col)]) {
        ++col;
        continue;
      }
      const int first = col;
      while (col < kTextColumns && marked[static_cast<std::size_t>(row * kTextColumns + col)]) ++col;
      const Rect run{first, row, col - first, 1};
      auto joins = std::find_if(rects.begin() + static_cast<std::ptrdiff_t>(rowStart),
                                rects.begin() + static_cast<std::ptrdiff_t>(above), [&](const Rect& r) {
                                  return r.x == run.x && r.width == run.width && r.y + r.height == row;
                                });
      if (joins != rects.begin() + static_cast<std::ptrdiff_t>(above)) ++joins->height;
      else rects.push_back(run);
    }
    // Rectangles that did not reach this row end above it.
    std::size_t keep = rowStart;
    for (std::size_t i = rowStart; i < rects.size(); ++i)
      if (rects[i].y + rects[i].height < row + 1) std::swap(rects[keep++], rects[i]);
    rowStart = keep;
  }
  return rects;
}

Rect Bounds(const std::vector<Rect>& rects) {
  if (rects.empty()) return {};
  int left = kTextColumns, top = kTextRows, right = 0, bottom = 0;
  for (const Rect& r : rects) {
    left = std::min(left, r.x);
    top = std::min(top, r.y);
    right = std::max(right, r.x + r.width);
    bottom = std::max(bottom, r.y + r.height);
  }
  return {left, top, right - left, bottom - top};
}

}  // namespace render
