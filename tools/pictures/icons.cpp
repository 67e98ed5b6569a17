#include "tools/pictures/icons.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "render/text_mode.h"
#include "tools/pictures/moments.h"

namespace pictures {

namespace {

// 400 lines over the height of a 4:3 picture whose width holds 720 dots.
constexpr double kDotAspect = (3.0 / 400.0) / (4.0 / 720.0);

// The part of [a, a + 1) that [b0, b1) covers.
double Overlap(double a, double b0, double b1) { return std::max(0.0, std::min(a + 1, b1) - std::max(a, b0)); }

// How much of the pixel (x, y) lies inside a square of `size` with corners
// rounded to `radius`, by 4x4 samples.
double Coverage(int x, int y, int size, double radius) {
  int inside = 0;
  for (int sy = 0; sy < 4; ++sy)
    for (int sx = 0; sx < 4; ++sx) {
      const double px = x + (sx + 0.5) / 4, py = y + (sy + 0.5) / 4;
      const double cx = std::clamp(px, radius, size - radius), cy = std::clamp(py, radius, size - radius);
      inside += (px - cx) * (px - cx) + (py - cy) * (py - cy) <= radius * radius;
    }
  return inside / 16.0;
}

const Picture& Find(const std::vector<Picture>& pictures, const std::string& name) {
  for (const Picture& p : pictures)
    if (p.name == name) return p;
  throw std::runtime_error("no picture " + name);
}

}  // namespace

std::vector<std::uint8_t> DrawIcon(const std::vector<std::uint8_t>& rgb, const IconCut& cut, int size) {
  // The cut as the monitor shows it, fitted inside a margin of a sixteenth.
  const double shownWidth = cut.width, shownHeight = cut.height * kDotAspect;
  const double inner = size * 14.0 / 16.0;
  const double scale = inner / std::max(shownWidth, shownHeight);  // icon pixels a shown dot
  const double left = (size - shownWidth * scale) / 2, top = (size - shownHeight * scale) / 2;
  const double radius = size / 8.0;
  std::vector<std::uint8_t> out(static_cast<std::size_t>(size) * size * 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // The pixel's square in the card's dots.
      const double x0 = cut.x + (x - left) / scale, x1 = cut.x + (x + 1 - left) / scale;
      const double y0 = cut.y + (y - top) / (scale * kDotAspect), y1 = cut.y + (y + 1 - top) / (scale * kDotAspect);
      double sum[3] = {0, 0, 0}, area = (x1 - x0) * (y1 - y0);
      for (int dy = std::max(cut.y, static_cast<int>(std::floor(y0))); dy < std::min(cut.y + cut.height, static_cast<int>(std::ceil(y1))); ++dy)
        for (int dx = std::max(cut.x, static_cast<int>(std::floor(x0))); dx < std::min(cut.x + cut.width, static_cast<int>(std::ceil(x1))); ++dx) {
          const double w = Overlap(dx, x0, x1) * Overlap(dy, y0, y1);
          const std::uint8_t* dot = &rgb[(static_cast<std::size_t>(dy) * render::kTextWidth + dx) * 3];
          for (int c = 0; c < 3; ++c) sum[c] += w * dot[c];
        }
      std::uint8_t* p = &out[(static_cast<std::size_t>(y) * size + x) * 4];
      for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::lround(std::min(255.0, sum[c] / area)));
      p[3] = static_cast<std::uint8_t>(std::lround(255 * Coverage(x, y, size, radius)));
    }
  return out;
}

std::vector<IconArt> ProgramIcons() {
  std::vector<IconArt> icons;
#if PICTURES_HAVE_APPGEN
  // The logo's first letter on the title, in its fire colours.
  icons.push_back({"kavren-appgen-window", Find(AppgenPictures(), "appgen_title").shot, {27, 88, 99, 128}});
#endif
#if PICTURES_HAVE_LOADER
  // The lantern beside the board's initials, in the loader's own font.
  icons.push_back({"kavren-loader-window", Find(RunLoader().pictures, "loader_title_loader_font").shot, {88, 56, 112, 160}});
#endif
  return icons;
}

}  // namespace pictures
