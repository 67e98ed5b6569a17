#include "terminal/pixels/pixel_screen.h"

#include "terminal/pixels/kitty_encoder.h"
#include "terminal/pixels/sixel_encoder.h"

namespace terminal {
namespace {

// A terminal keeps every sixel picture it was sent that is not wholly
// painted over; a whole one now and then lets it drop the parts below.
constexpr int kSixelPartsBeforeWhole = 48;
// A kitty part costs a header and a stream of its own: two parts closer than
// this many cells of waste go as the one rectangle around them.
constexpr int kKittyJoinCells = 12;
constexpr std::size_t kKittyMostParts = 16;

int Area(const render::CellRect& r) { return r.columns * r.rows; }

// The changed rectangles as the parts a kitty frame sends: those near each
// other joined into the rectangle around them.
std::vector<render::CellRect> KittyParts(std::vector<render::CellRect> parts) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < parts.size() && !joined; ++i)
      for (std::size_t j = i + 1; j < parts.size() && !joined; ++j) {
        const render::CellRect both = render::Bounds({parts[i], parts[j]});
        if (Area(both) > Area(parts[i]) + Area(parts[j]) + kKittyJoinCells) continue;
        parts[i] = both;
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
      }
  }
  if (parts.size() > kKittyMostParts) return {render::Bounds(parts)};
  return parts;
}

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
  auto pixels = [&](const Rect& c) {
    ScaleCellsInto(pic.data(), cellWidth_, cellHeight_, c, scaled_);
    return Rect{c.x * cellWidth_, c.y * cellHeight_, c.width * cellWidth_, c.height * cellHeight_};
  };
  ++parts_;
  if (drawing_ == Drawing::kSixel) return EncodeSixel(scaled_, pixels(cells));
  // In kitty each part edits the image in place: only the cells changed go.
  std::string out;
  for (const render::CellRect& part : KittyParts(changed))
    out += KittyPart(scaled_, pixels({part.column, part.row, part.columns, part.rows}));
  return out;
}

}  // namespace terminal
