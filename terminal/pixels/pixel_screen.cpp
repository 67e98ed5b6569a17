#include "terminal/pixels/pixel_screen.h"

#include "render/text_mode.h"

namespace terminal {

std::unique_ptr<PixelBackEnd> MakePixelBackEnd(Drawing drawing, const TerminalTraits& traits) {
  return drawing == Drawing::kSixel ? MakeSixelBackEnd(traits) : MakeKittyBackEnd(traits);
}

PixelScreen::PixelScreen(Drawing drawing, int cellWidth, int cellHeight, const TerminalTraits& traits)
    : drawing_(drawing), cellWidth_(cellWidth), cellHeight_(cellHeight), backEnd_(MakePixelBackEnd(drawing, traits)) {}

void PixelScreen::SetCellSize(int cellWidth, int cellHeight) {
  if (cellWidth == cellWidth_ && cellHeight == cellHeight_) return;
  cellWidth_ = cellWidth;
  cellHeight_ = cellHeight;
  Invalidate();
}

std::string PixelScreen::Whole(const std::vector<std::uint8_t>& pic) {
  known_ = true;
  if (scaled_.width != render::kTextColumns * cellWidth_ || scaled_.height != render::kTextRows * cellHeight_)
    scaled_ = PixelImage(render::kTextColumns * cellWidth_, render::kTextRows * cellHeight_);
  parts_ = 0;
  // Made from the card's dots, the scaled picture is left as it was: a part
  // scales its own cells before it goes.
  std::string out = backEnd_->WholeOfCard(pic.data(), cellWidth_, cellHeight_, terminalRows_);
  if (!out.empty()) return out;
  ScaleCellsInto(pic.data(), cellWidth_, cellHeight_, {0, 0, render::kTextColumns, render::kTextRows}, scaled_);
  return backEnd_->Whole(scaled_, terminalRows_);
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
  if (!known_) return Whole(pic);
  const Rect cells = render::Bounds(changed);
  if (cells.Empty()) return {};
  // A part costs its own header and, in sixels, a picture the terminal
  // keeps; past half the screen the whole is as cheap.
  const bool most = cells.width * cells.height * 2 > render::kTextCells;
  if (most || backEnd_->WantsWhole(cells, terminalRows_, parts_)) return Whole(pic);
  const std::vector<Rect> parts = backEnd_->PartsOf(changed, cells);
  for (const Rect& p : parts) ScaleCellsInto(pic.data(), cellWidth_, cellHeight_, p, scaled_);
  return Parts(parts);
}

}  // namespace terminal
