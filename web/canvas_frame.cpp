#include "web/canvas_frame.h"

#include <algorithm>
#include <stdexcept>

namespace web {

using render::cellHeight;
using render::cellWidth;
using render::textHeight;
using render::textWidth;

// Opaque black: the canvas has no alpha, but ImageData's dots carry one.
CanvasFrame::CanvasFrame() : rgba_(static_cast<std::size_t>(textWidth) * textHeight * 4, 0) {
  for (std::size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
}

void CanvasFrame::Update(const std::vector<std::uint8_t>& picture, const std::vector<render::CellRect>& changed) {
  if (picture.size() != static_cast<std::size_t>(textWidth) * textHeight * 3)
    throw std::invalid_argument("a canvas frame takes a 720x400 RGB picture");
  changed_.clear();
  for (const render::CellRect& cells : changed) {
    const int column = std::clamp(cells.column, 0, render::textColumns);
    const int row = std::clamp(cells.row, 0, render::textRows);
    const int columns = std::clamp(cells.column + cells.columns, 0, render::textColumns) - column;
    const int rows = std::clamp(cells.row + cells.rows, 0, render::textRows) - row;
    if (columns <= 0 || rows <= 0) continue;
    const DotRect dots{column * cellWidth, row * cellHeight, columns * cellWidth, rows * cellHeight};
    for (int y = dots.y; y < dots.y + dots.height; ++y) {
      const std::uint8_t* from = picture.data() + (static_cast<std::size_t>(y) * textWidth + dots.x) * 3;
      std::uint8_t* to = rgba_.data() + (static_cast<std::size_t>(y) * textWidth + dots.x) * 4;
      for (int x = 0; x < dots.width; ++x, from += 3, to += 4) {
        to[0] = from[0];
        to[1] = from[1];
        to[2] = from[2];
      }
    }
    changed_.push_back(dots);
  }
}

}  // namespace web
