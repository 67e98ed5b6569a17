#include "terminal/pixels/pixel_screen.h"

#include <algorithm>
#include <cstring>

#include "render/nearest.h"
#include "render/text_mode.h"

namespace terminal {

std::unique_ptr<PixelBackEnd> MakePixelBackEnd(Drawing drawing, const TerminalTraits& traits) {
  return drawing == Drawing::kSixel ? MakeSixelBackEnd(traits) : MakeKittyBackEnd(traits);
}

PixelScreen::PixelScreen(Drawing drawing, int cellWidth, int cellHeight, const TerminalTraits& traits)
    : drawing_(drawing), cellWidth_(cellWidth), cellHeight_(cellHeight), backEnd_(MakePixelBackEnd(drawing, traits)) {
  Lay();
}

void PixelScreen::SetCellSize(int cellWidth, int cellHeight) {
  if (cellWidth == cellWidth_ && cellHeight == cellHeight_) return;
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
  Lay();
  Invalidate();
}

void PixelScreen::SetTerminalSize(int columns, int rows) {
  if (columns == terminalColumns_ && rows == terminalRows_) return;
  terminalColumns_ = columns;
  terminalRows_ = rows;
  Lay();
  Invalidate();
}

void PixelScreen::Lay() {
  fitted_ = terminalColumns_ < render::kTextColumns || terminalRows_ < render::kTextRows;
  if (!fitted_) {
    columns_ = render::kTextColumns;
    rows_ = render::kTextRows;
    pictureWidth_ = columns_ * cellWidth_;
    pictureHeight_ = rows_ * cellHeight_;
    return;
  }
  // A sixel drawn into the last row scrolls the terminal or is cut off
  // there (xterm paints a few of its pixels only): it keeps to the rows above.
  const int rows = std::max(0, drawing_ == Drawing::kSixel ? terminalRows_ - 1 : terminalRows_);
  const int width = std::max(0, terminalColumns_) * cellWidth_, height = rows * cellHeight_;
  // The monitor's 4:3, as large as the cells hold.
  pictureHeight_ = std::min(height, width * 3 / 4);
  pictureWidth_ = pictureHeight_ * 4 / 3;
  if (pictureWidth_ < 4 || pictureHeight_ < 3) pictureWidth_ = pictureHeight_ = 0;
  columns_ = (pictureWidth_ + cellWidth_ - 1) / cellWidth_;
  rows_ = (pictureHeight_ + cellHeight_ - 1) / cellHeight_;
}

Rect PixelScreen::CellsShowing(const Rect& cells) const {
  if (!fitted_) return cells;
  // A dot of the picture shows the card's dot under its centre: these
  // bounds hold every dot that shows one of the cells' (and a dot more).
  const auto low = [](int at, int to, int from) { return static_cast<int>(static_cast<long>(at) * to / from); };
  const auto high = [](int at, int to, int from) {
    return static_cast<int>((static_cast<long>(at) * to + from - 1) / from);
  };
  const int x0 = low(cells.x * render::kCellWidth, pictureWidth_, render::kTextWidth);
  const int x1 = high((cells.x + cells.width) * render::kCellWidth, pictureWidth_, render::kTextWidth);
  const int y0 = low(cells.y * render::kCellHeight, pictureHeight_, render::kTextHeight);
  const int y1 = high((cells.y + cells.height) * render::kCellHeight, pictureHeight_, render::kTextHeight);
  const int c0 = std::min(x0 / cellWidth_, columns_), r0 = std::min(y0 / cellHeight_, rows_);
  const int c1 = std::min((x1 + cellWidth_ - 1) / cellWidth_, columns_);
  const int r1 = std::min((y1 + cellHeight_ - 1) / cellHeight_, rows_);
  return {c0, r0, c1 - c0, r1 - r0};
}

void PixelScreen::Draw(const std::vector<std::uint8_t>& pic, const Rect& cells) {
  if (!fitted_) {
    ScaleCellsInto(pic.data(), cellWidth_, cellHeight_, cells, scaled_);
    return;
  }
  // The picture scaled whole; the cells' pixels right of it and below it black.
  const std::vector<int> sourceX = render::NearestSources(pictureWidth_, render::kTextWidth);
  const std::vector<int> sourceY = render::NearestSources(pictureHeight_, render::kTextHeight);
  const int x0 = cells.x * cellWidth_, x1 = (cells.x + cells.width) * cellWidth_;
  const int y0 = cells.y * cellHeight_, y1 = (cells.y + cells.height) * cellHeight_;
  for (int y = y0; y < y1; ++y) {
    std::uint8_t* out = scaled_.At(x0, y);
    if (y >= pictureHeight_) {
      std::memset(out, 0, static_cast<std::size_t>(x1 - x0) * 3);
      continue;
    }
    const std::uint8_t* row = pic.data() + static_cast<std::size_t>(sourceY[y]) * render::kTextWidth * 3;
    for (int x = x0; x < x1; ++x, out += 3) {
      if (x < pictureWidth_) std::memcpy(out, row + sourceX[x] * 3, 3);
      else std::memset(out, 0, 3);
    }
  }
}

std::string PixelScreen::Whole(const std::vector<std::uint8_t>& pic) {
  known_ = true;
  if (scaled_.width != columns_ * cellWidth_ || scaled_.height != rows_ * cellHeight_)
    scaled_ = PixelImage(columns_ * cellWidth_, rows_ * cellHeight_);
  parts_ = 0;
  // Made from the card's dots, the scaled picture is left as it was: a part
  // draws its own cells before it goes.
  if (!fitted_) {
    std::string out = backEnd_->WholeOfCard(pic.data(), cellWidth_, cellHeight_, terminalRows_);
    if (!out.empty()) return out;
  }
  Draw(pic, {0, 0, columns_, rows_});
  return backEnd_->Whole(scaled_, columns_, rows_, terminalRows_);
}

std::string PixelScreen::Parts(const std::vector<Rect>& cells) {
  std::string out;
  for (const Rect& r : cells) {
    ++parts_;
    const Rect px{r.x * cellWidth_, r.y * cellHeight_, r.width * cellWidth_, r.height * cellHeight_};
    out += backEnd_->Part(scaled_, r, px, terminalRows_, parts_);
  }
  return out;
}

std::string PixelScreen::Frame(const std::vector<std::uint8_t>& pic, const std::vector<render::Rect>& changed) {
  if (pic.size() != static_cast<std::size_t>(render::kTextWidth) * render::kTextHeight * 3) return {};
  if (columns_ == 0 || rows_ == 0) return {};
  if (!known_) return Whole(pic);
  std::vector<Rect> shown;
  for (const render::Rect& r : changed)
    if (const Rect s = CellsShowing(r); !s.Empty()) shown.push_back(s);
  const Rect cells = render::Bounds(shown);
  if (cells.Empty()) return {};
  // A part costs its own header and, in sixels, a picture the terminal
  // keeps; past half the screen the whole is as cheap.
  const bool most = cells.width * cells.height * 2 > columns_ * rows_;
  if (most || backEnd_->WantsWhole(cells, terminalRows_, parts_)) return Whole(pic);
  const std::vector<Rect> parts = backEnd_->PartsOf(shown, cells);
  for (const Rect& p : parts) Draw(pic, p);
  return Parts(parts);
}

}  // namespace terminal
