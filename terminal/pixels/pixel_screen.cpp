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
// A kitty part costs a header and a stream of its own: two parts closer than
// this many cells of waste go as the one rectangle around them.
constexpr int kKittyJoinCells = 12;
constexpr std::size_t kKittyMostGroups = 16;

int Area(const render::CellRect& r) { return r.columns * r.rows; }

// The changed rectangles as the parts a kitty frame sends: those near each
// other joined into the rectangle around them.
std::vector<render::CellRect> KittyGroups(std::vector<render::CellRect> parts) {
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
  if (parts.size() > kKittyMostGroups) return {render::Bounds(parts)};
  return parts;
}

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

std::string PixelScreen::Whole(const std::vector<std::uint8_t>& pic) {
  known_ = true;
  if (scaled_.width != render::kTextColumns * cellWidth_ || scaled_.height != render::kTextRows * cellHeight_)
    scaled_ = Picture(render::kTextColumns * cellWidth_, render::kTextRows * cellHeight_);
  ScaleCellsInto(pic.data(), cellWidth_, cellHeight_, {0, 0, render::kTextColumns, render::kTextRows}, scaled_);
  parts_ = 0;
  if (drawing_ == Drawing::kKitty) {
    std::string out = "\x1b[H" + KittyImage(scaled_, render::kTextColumns, render::kTextRows);
    for (const Placed& p : placed_) out += KittyDelete(p.id);  // the parts over the old picture go with it
    placed_.clear();
    return out;
  }
  // mlterm keeps pictures drawn at the cursor over one drawn from the top
  // left in DECSDM: where the terminal has a row below the picture for the
  // cursor to go to, the whole is drawn at the cursor too, from the top left
  // cell. xterm's DECSDM is known to be right.
  if (!traits_.sixelKeepsBelow && terminalRows_ > render::kTextRows)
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

std::string PixelScreen::Frame(const std::vector<std::uint8_t>& pic, const std::vector<render::CellRect>& changed) {
  if (pic.size() != static_cast<std::size_t>(render::textWidth) * render::textHeight * 3) return {};
  if (!known_) return Whole(pic);
  const render::CellRect bounds = render::Bounds(changed);
  const Rect cells{bounds.column, bounds.row, bounds.columns, bounds.rows};
  if (cells.Empty()) return {};
  // A part costs its own header and, in sixels, a picture the terminal
  // keeps; past half the screen the whole is as cheap.
  const bool most = cells.width * cells.height * 2 > render::kTextColumns * render::kTextRows;
  // Parts pile up in the terminal: sixel pictures it keeps, kitty images of
  // their own; a whole picture now and then lets it drop them.
  const bool many = drawing_ == Drawing::kSixel ? parts_ >= kSixelPartsBeforeWhole
                                                : !traits_.kittyFrames && placed_.size() >= kKittyPartIds;
  // A sixel part that would scroll the terminal, where the unset pixels of
  // one from the top left are not known to keep what is below, goes whole.
  const bool lastRow = drawing_ == Drawing::kSixel && cells.y + cells.height >= terminalRows_ &&
                       !traits_.sixelKeepsBelow;
  if (most || many || lastRow) return Whole(pic);
  // Sixel sends the rectangle around the changed cells; kitty each group of
  // them.
  std::vector<Rect> parts;
  if (drawing_ == Drawing::kSixel) parts = {cells};
  else
    for (const render::CellRect& p : KittyGroups(changed)) parts.push_back({p.column, p.row, p.columns, p.rows});
  for (const Rect& p : parts) ScaleCellsInto(pic.data(), cellWidth_, cellHeight_, p, scaled_);
  return Parts(parts);
}

}  // namespace terminal
