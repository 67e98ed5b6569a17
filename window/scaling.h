#pragma once
// Where the card's 720x400 picture goes in a window. A VGA monitor shows the
// 400 lines on a 4:3 tube, so the picture is stretched to 4:3 (twice the
// size: 1440x1080), with black bars on the sides or above and below when the
// window's shape differs, and every window dot takes the colour of the card's
// dot under its centre (nearest neighbour: sharp, no blending).
#include <vector>

#include "render/nearest.h"

namespace window {

struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Area&) const = default;
};

// The largest 4:3 area centred in a window of this size.
Area PictureArea(int windowWidth, int windowHeight);

// The window's first size: the largest whole multiple of 720x540 (twice or
// more) that the desktop's usable area holds, else 1080x810 where it fits;
// 720x540 at the least.
Area InitialSize(int usableWidth, int usableHeight);

using render::NearestSources;

}  // namespace window
