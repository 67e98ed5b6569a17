#include "window/scaling.h"

#include <algorithm>

namespace window {

Area PictureArea(int windowWidth, int windowHeight) {
  Area a;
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

Area InitialSize(int usableWidth, int usableHeight) {
  // Whole multiples keep every card dot the same number of window dots.
  const int times = std::min(usableWidth / 720, usableHeight / 540);
  if (times >= 2) return {0, 0, 720 * times, 540 * times};
  if (usableWidth >= 1080 && usableHeight >= 810) return {0, 0, 1080, 810};
  return {0, 0, 720, 540};
}

}  // namespace window
