#include "terminal/pixels/pixel_screen.h"

#include "terminal/pixels/kitty_encoder.h"
#include "terminal/pixels/sixel_encoder.h"

namespace terminal {
namespace {

// A terminal keeps every sixel picture it was sent that is not wholly
// painted over; a whole one now and then lets it drop the parts below.
constexpr int kSixelPartsBeforeWhole = 48;

}  // namespace

PixelScreen::PixelScreen(Drawing drawing, int cellWidth, int cellHeight)
    : drawing_(drawing), cellWidth_(cellWidth), cellHeight_(cellHeight) {}

void PixelScreen::SetCellSize(int cellWidth, int cellHeight) {
  if (cellWidth == cellWidth_ && cellHeight == cellHeight_) return;
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
  Invalidate();
}

std::string PixelScreen::Enter() const {
  // DECSDM (mode 80) set: a sixel picture starts at the top left of the
  // screen and neither scrolls it nor moves the cursor.
  return drawing_ == Drawing::kSixel ? "\x1b[?80h\x1b[?25l" : "\x1b[?25l";
}

std::string PixelScreen::Leave() const {
  if (drawing_ == Drawing::kKitty) return KittyDelete();
  return "\x1b[?80l\x1b[H\x1b[2J";
}

std::string PixelScreen::Whole(const std::vector<std::uint8_t>& pic) {
  known_ = true;
  if (scaled_.width != render::textColumns * cellWidth_ || scaled_.height != render::textRows * cellHeight_)
    scaled_ = Picture(render::textColumns * cellWidth_, render::textRows * cellHeight_);
  ScaleCellsInto(pic.data(), cellWidth_, cellHeight_, {0, 0, render::textColumns, render::textRows}, scaled_);
  parts_ = 0;
  if (drawing_ == Drawing::kKitty) return "\x1b[H" + KittyImage(scaled_, render::textColumns, render::textRows);
  return EncodeSixel(scaled_, {0, 0, scaled_.width, scaled_.height});
}

std::string PixelScreen::Frame(const std::vector<std::uint8_t>& pic, const std::vector<render::CellRect>& changed) {
  if (pic.size() != static_cast<std::size_t>(render::textWidth) * render::textHeight * 3) return {};
  if (!known_) return Whole(pic);
  const render::CellRect bounds = render::Bounds(changed);
  const Rect cells{bounds.column, bounds.row, bounds.columns, bounds.rows};
  if (cells.Empty()) return {};
  // A part costs its own header and, in sixels, a picture the terminal
  // keeps; past half the screen the whole is as cheap.
  const bool most = cells.width * cells.height * 2 > render::textColumns * render::textRows;
  if (most || (drawing_ == Drawing::kSixel && parts_ >= kSixelPartsBeforeWhole)) return Whole(pic);
  ScaleCellsInto(pic.data(), cellWidth_, cellHeight_, cells, scaled_);
  ++parts_;
  const Rect px{cells.x * cellWidth_, cells.y * cellHeight_, cells.width * cellWidth_, cells.height * cellHeight_};
  if (drawing_ == Drawing::kKitty) return KittyPart(scaled_, px);
  return EncodeSixel(scaled_, px);
}

}  // namespace terminal
