#include "terminal/pixels/pixel_image.h"

#include <cstring>

#include "render/nearest.h"
#include "render/text_mode.h"

namespace terminal {

void ScaleCellsInto(const std::uint8_t* src, int cw, int ch, const Rect& cells, PixelImage& into) {
  const int x0 = cells.x * cw, x1 = (cells.x + cells.width) * cw;
  const int y0 = cells.y * ch, y1 = (cells.y + cells.height) * ch;
  // Each cell scaled on its own: a cell's dots never reach into the next.
  const std::vector<int> inCellX = render::NearestSources(cw, render::kCellWidth);
  const std::vector<int> inCellY = render::NearestSources(ch, render::kCellHeight);
  std::vector<int> column(static_cast<std::size_t>(x1 - x0));
  for (int x = x0; x < x1; ++x) column[x - x0] = (x / cw) * render::kCellWidth + inCellX[x % cw];
  int lastSy = -1;
  for (int y = y0; y < y1; ++y) {
    const int sy = (y / ch) * render::kCellHeight + inCellY[y % ch];
    std::uint8_t* out = into.At(x0, y);
    // Cells taller than the card's show some of its rows twice: the row
    // already scaled is copied.
    if (sy == lastSy) {
      std::memcpy(out, into.At(x0, y - 1), static_cast<std::size_t>(x1 - x0) * 3);
      continue;
    }
    lastSy = sy;
    const std::uint8_t* row = src + static_cast<std::size_t>(sy) * render::kTextWidth * 3;
    for (int x = x0; x < x1; ++x, out += 3) std::memcpy(out, row + column[x - x0] * 3, 3);
  }
}

PixelImage ScaleToCells(const std::uint8_t* src, int cw, int ch) {
  PixelImage p(render::kTextColumns * cw, render::kTextRows * ch);
  ScaleCellsInto(src, cw, ch, {0, 0, render::kTextColumns, render::kTextRows}, p);
  return p;
}

}  // namespace terminal
