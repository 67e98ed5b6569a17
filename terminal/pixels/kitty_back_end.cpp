// kitty's graphics protocol: the whole picture is one image replaced in place
// under its id; a part is an edit of that image's frame where the terminal
// takes frame edits (kitty itself), else an image of its own put at the
// part's cell above the picture (Konsole ignores frame edits), deleted once a
// later one covers it.
#include <algorithm>

#include "terminal/pixels/back_end.h"
#include "terminal/pixels/kitty_encoder.h"

namespace terminal {
namespace {

// A kitty part costs a header and a stream of its own: two parts closer than
// this many cells of waste go as the one rectangle around them.
constexpr int kKittyJoinCells = 12;
constexpr std::size_t kKittyMostGroups = 16;

int Area(const render::Rect& r) { return r.width * r.height; }

// The changed rectangles as the parts a kitty frame sends: those near each
// other joined into the rectangle around them.
std::vector<render::Rect> KittyGroups(std::vector<render::Rect> parts) {
  for (bool joined = true; joined;) {
    joined = false;
    for (std::size_t i = 0; i < parts.size() && !joined; ++i)
      for (std::size_t j = i + 1; j < parts.size() && !joined; ++j) {
        const render::Rect both = render::Bounds({parts[i], parts[j]});
        if (Area(both) > Area(parts[i]) + Area(parts[j]) + kKittyJoinCells) continue;
        parts[i] = both;
        parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(j));
        joined = true;
      }
  }
  if (parts.size() > kKittyMostGroups) return {render::Bounds(parts)};
  return parts;
}

class KittyBackEnd : public PixelBackEnd {
 public:
  explicit KittyBackEnd(const TerminalTraits& traits) : traits_(traits) {}

  std::string Enter() const override { return "\x1b[?25l"; }

  std::string Leave() const override {
    // Every id a part may have: a part sent after these bytes were made
    // (the cursor's blink) goes too.
    std::string out = KittyDelete();
    if (!traits_.kittyFrames)
      for (int id = kKittyImageId + 1; id <= kKittyImageId + kKittyPartIds; ++id) out += KittyDelete(id);
    return out;
  }

  std::string Whole(const PixelImage& scaled, int columns, int rows, int) override {
    std::string out = "\x1b[H" + KittyImage(scaled, columns, rows);
    for (const Placed& p : placed_) out += KittyDelete(p.id);  // the parts over the old picture go with it
    placed_.clear();
    return out;
  }

  std::string Part(const PixelImage& scaled, const Rect& cells, const Rect& px, int, int sent) override {
    if (traits_.kittyFrames) return KittyPart(scaled, px);
    // The lowest id no part shown has; above every part before it (z counts
    // the parts since the whole).
    int id = kKittyImageId + 1;
    while (std::any_of(placed_.begin(), placed_.end(), [&](const Placed& p) { return p.id == id; })) ++id;
    std::string out = "\x1b[" + std::to_string(cells.y + 1) + ";" + std::to_string(cells.x + 1) + "H" +
                      KittyPlaced(scaled, px, cells.width, cells.height, id, sent);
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

  std::vector<Rect> PartsOf(const std::vector<render::Rect>& changed, const Rect&) const override {
    return KittyGroups(changed);
  }

  // Images of their own pile up in the terminal; frame edits do not.
  bool WantsWhole(const Rect&, int, int) const override {
    return !traits_.kittyFrames && placed_.size() >= kKittyPartIds;
  }

 private:
  TerminalTraits traits_;
  struct Placed {
    int id;
    Rect cells;
  };
  std::vector<Placed> placed_;  // parts shown as images of their own, oldest first
};

}  // namespace

std::unique_ptr<PixelBackEnd> MakeKittyBackEnd(const TerminalTraits& traits) {
  return std::make_unique<KittyBackEnd>(traits);
}

}  // namespace terminal
