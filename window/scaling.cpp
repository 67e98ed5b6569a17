#include "window/scaling.h"

namespace window {

render::Rect PictureArea(int windowWidth, int windowHeight) {
  render::Rect a;
  if (windowWidth <= 0 || windowHeight <= 0) return a;
  // 4:3 by whole dots: width = height * 4 / 3 where the height limits.
  if (static_cast<long long>(windowWidth) * 3 >= static_cast<long long>(windowHeight) * 4) {
    a.height = windowHeight;
    a.width = windowHeight * 4 / 3;
  } else {
    a.width = windowWidth;
    a.height = windowWidth * 3 / 4;
  }
  a.x = (windowWidth - a.width) / 2;
  a.y = (windowHeight - a.height) / 2;
  return a;
}

render::Rect InitialSize(int usableWidth, int usableHeight) {
  constexpr render::Rect steps[] = {{0, 0, 1440, 1080}, {0, 0, 1080, 810}, {0, 0, 720, 540}};
  for (const render::Rect& s : steps)
    if (s.width <= usableWidth && s.height <= usableHeight) return s;
  return steps[2];
}

}  // namespace window
