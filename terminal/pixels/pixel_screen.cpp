#include "terminal/pixels/pixel_screen.h"

#include <algorithm>
#include <cstring>

#include "render/text_mode.h"
#include "terminal/pixels/kitty_encoder.h"
#include "terminal/pixels/sixel_encoder.h"

namespace terminal {
namespace {

// A terminal keeps every sixel picture it was sent that is not wholly
// painted over; a whole one now and then lets it drop the parts below.
constexpr int kSixelPartsBeforeWhole = 48;

}  // namespace

PixelScreen::PixelScreen(Drawing drawing, int cellWidth, int cellHeight, const TerminalTraits& traits)
    : drawing_(drawing), cellWidth_(cellWidth), cellHeight_(cellHeight), traits_(traits) {}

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
  if (drawing_ == Drawing::kKitty) {
    // Every id a part may have: a part sent after these bytes were made
    // (the cursor's blink) goes too.
    std::string out = KittyDelete();
    if (!traits_.kittyFrames)
      for (int id = kKittyImageId + 1; id <= kKittyImageId + kKittyPartIds; ++id) out += KittyDelete(id);
    return out;
  }
  return "\x1b[?80l\x1b[H\x1b[2J";
}

Rect PixelScreen::ChangedCells(const std::vector<std::uint8_t>& pic) const {
  int left = render::textColumns, right = -1, top = render::textRows, bottom = -1;
  const std::size_t cellBytes = render::cellWidth * 3;
  for (int row = 0; row < render::textRows; ++row) {
    for (int line = 0; line < render::cellHeight; ++line) {
      const std::size_t at = (static_cast<std::size_t>(row * render::cellHeight + line) * render::textWidth) * 3;
      const std::uint8_t* a = &pic[at];
      const std::uint8_t* b = &shown_[at];
      if (std::memcmp(a, b, render::textWidth * 3) == 0) continue;
      for (int col = 0; col < render::textColumns; ++col) {
        if (std::memcmp(a + col * cellBytes, b + col * cellBytes, cellBytes) == 0) continue;
        left = std::min(left, col);
        right = std::max(right, col);
        top = std::min(top, row);
        bottom = std::max(bottom, row);
      }
    }
  }
  if (right < 0) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

std::string PixelScreen::Whole(const std::vector<std::uint8_t>& pic) {
  shown_ = pic;
  scaled_ = ScaleToCells(pic.data(), cellWidth_, cellHeight_);
  parts_ = 0;
  if (drawing_ == Drawing::kKitty) {
    std::string out = "\x1b[H" + KittyImage(scaled_, render::textColumns, render::textRows);
    for (const Placed& p : placed_) out += KittyDelete(p.id);  // the parts over the old picture go with it
    placed_.clear();
    return out;
  }
  // mlterm keeps pictures drawn at the cursor over one drawn from the top
  // left in DECSDM: where the terminal has a row below the picture for the
  // cursor to go to, the whole is drawn at the cursor too, from the top left
  // cell. xterm's DECSDM is known to be right.
  if (!traits_.sixelKeepsBelow && terminalRows_ > render::textRows)
    return "\x1b[?80l\x1b[H" + EncodeSixelAlone(scaled_, {0, 0, scaled_.width, scaled_.height});
  return "\x1b[?80h" + EncodeSixel(scaled_, {0, 0, scaled_.width, scaled_.height});
}

std::string PixelScreen::KittyPart(const Rect& cells) {
  const Rect px{cells.x * cellWidth_, cells.y * cellHeight_, cells.width * cellWidth_, cells.height * cellHeight_};
  if (traits_.kittyFrames) return terminal::KittyPart(scaled_, px);
  // The lowest id no part shown has; above every part before it (z counts
  // the parts since the whole).
  int id = kKittyImageId + 1;
  while (std::any_of(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.id == id; })) ++id;
  std::string out = "\x1b[" + std::to_string(cells.y + 1) + ";" + std::to_string(cells.x + 1) + "H" +
                    KittyPlaced(scaled_, px, cells.width, cells.height, id, parts_);
  // A part under the new one shows no more: it goes, once the new one is
  // there, so that the parts shown stay few.
  std::erase_if(placed_, [&](const Placed& p) {
    const bool covered = p.cells.x >= cells.x && p.cells.y >= cells.y &&
                         p.cells.x + p.cells.width <= cells.x + cells.width &&
                         p.cells.y + p.cells.height <= cells.y + cells.height;
    if (covered) out += KittyDelete(p.id);
    return covered;
  });
  placed_.push_back({id, cells});
  return out;
}

std::string PixelScreen::SixelPart(const Rect& cells) {
  const Rect px{cells.x * cellWidth_, cells.y * cellHeight_, cells.width * cellWidth_, cells.height * cellHeight_};
  // Drawn at the cursor, a sixel moves the cursor to the row below it, which
  // scrolls the terminal when that is past its last.
  if (cells.y + cells.height < terminalRows_) {
    return "\x1b[?80l\x1b[" + std::to_string(cells.y + 1) + ";" + std::to_string(cells.x + 1) + "H" +
           EncodeSixelAlone(scaled_, px);
  }
  return "\x1b[?80h" + EncodeSixel(scaled_, px);
}

std::string PixelScreen::Parts(const std::vector<Rect>& cells) {
  std::string out;
  for (const Rect& r : cells) {
    ++parts_;
    out += drawing_ == Drawing::kKitty ? KittyPart(r) : SixelPart(r);
  }
  return out;
}

std::string PixelScreen::Frame(const std::vector<std::uint8_t>& pic) {
  if (pic.size() != static_cast<std::size_t>(render::textWidth) * render::textHeight * 3) return {};
  if (shown_.empty()) return Whole(pic);
  const Rect cells = ChangedCells(pic);
  if (cells.Empty()) return {};
  // A part costs its own header and, in sixels, a picture the terminal
  // keeps; past half the screen the whole is as cheap.
  const bool most = cells.width * cells.height * 2 > render::textColumns * render::textRows;
  // Parts pile up in the terminal: sixel pictures it keeps, kitty images of
  // their own; a whole picture now and then lets it drop them.
  const bool many = drawing_ == Drawing::kSixel ? parts_ >= kSixelPartsBeforeWhole
                                                : !traits_.kittyFrames && placed_.size() >= kKittyPartIds;
  // A sixel part that would scroll the terminal, where the unset pixels of
  // one from the top left are not known to keep what is below, goes whole.
  const bool lastRow = drawing_ == Drawing::kSixel && cells.y + cells.height >= terminalRows_ &&
                       !traits_.sixelKeepsBelow;
  if (most || many || lastRow) return Whole(pic);
  shown_ = pic;
  ScaleCellsInto(pic.data(), cellWidth_, cellHeight_, cells, scaled_);
  return Parts({cells});
}

}  // namespace terminal
