#pragma once
// A picture as the pixel protocols send it: 8-bit red, green, blue a pixel,
// row by row from the top left; its rectangles are render::Rect, in pixels
// or in cells.
#include <cstdint>
#include <vector>

#include "render/text_mode.h"

namespace terminal {

using render::Rect;

struct PixelImage {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3

  PixelImage() = default;
  PixelImage(int w, int h) : width(w), height(h), rgb(static_cast<std::size_t>(w) * h * 3) {}
  const std::uint8_t* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
  std::uint8_t* At(int x, int y) { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

// The card's 720x400 picture scaled with sharp pixels so that each 9x16 cell
// becomes `cellWidth` x `cellHeight`: each pixel shows the cell's dot under
// its centre, so cell edges stay where they are and, smaller or larger, a
// cell keeps its first and last dots.
PixelImage ScaleToCells(const std::uint8_t* rgb720x400, int cellWidth, int cellHeight);
// The same for the cells in `cells` (columns and rows) only, into `into`,
// which already has the scaled size.
void ScaleCellsInto(const std::uint8_t* rgb720x400, int cellWidth, int cellHeight, const Rect& cells, PixelImage& into);

}  // namespace terminal
