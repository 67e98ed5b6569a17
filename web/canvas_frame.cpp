/*
 * Keeps an RGBA copy of the monitor's RGB picture and renews it one rectangle of cells at a time.
 * The constructor sets each alpha byte to 255 and Update writes only the three colour bytes, so
 * the dots stay opaque. An accepted picture also replaces the list of changed rectangles, so that
 * list describes the latest Update alone.
 */
#include "web/canvas_frame.h"

#include <algorithm>
#include <stdexcept>

namespace web {

using render::kCellHeight;
using render::kCellWidth;
using render::kTextHeight;
using render::kTextWidth;

// Opaque black: the canvas has no alpha, but ImageData's dots carry one.
CanvasFrame::CanvasFrame() : rgba_(static_cast<std::size_t>(kTextWidth) * kTextHeight * 4, 0) {
  for (std::size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
}

void CanvasFrame::Update(const std::vector<std::uint8_t>& picture, const std::vector<render::Rect>& changed) {
  if (picture.size() != static_cast<std::size_t>(kTextWidth) * kTextHeight * 3)
    throw std::invalid_argument("a canvas frame takes a 720x400 RGB picture");
  changed_.clear();
  for (const render::Rect& cells : changed) {
    const int column = std::clamp(cells.x, 0, render::kTextColumns);
    const int row = std::clamp(cells.y, 0, render::kTextRows);
    // Both edges are clamped before subtracting, so a rectangle is cut, not shifted: x -2 with
    // width 4 gives column 0, end 2 and 2 columns.
    const int columns = std::clamp(cells.x + cells.width, 0, render::kTextColumns) - column;
    const int rows = std::clamp(cells.y + cells.height, 0, render::kTextRows) - row;
    if (columns <= 0 || rows <= 0) continue;
    const DotRect dots{column * kCellWidth, row * kCellHeight, columns * kCellWidth, rows * kCellHeight};
    for (int y = dots.y; y < dots.y + dots.height; ++y) {
      const std::uint8_t* from = picture.data() + (static_cast<std::size_t>(y) * kTextWidth + dots.x) * 3;
      std::uint8_t* to = rgba_.data() + (static_cast<std::size_t>(y) * kTextWidth + dots.x) * 4;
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
