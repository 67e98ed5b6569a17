#include <gtest/gtest.h>

#include "window/scaling.h"

namespace {
using window::Area;

TEST(WindowScaling, TheLargest43AreaCentred) {
  const struct {
    int w, h;
    Area area;
  } cases[] = {
      {1440, 1080, {0, 0, 1440, 1080}},  // the first size: no bars
      {1920, 1080, {240, 0, 1440, 1080}},  // a wide screen: bars left and right
      {1000, 1000, {0, 125, 1000, 750}},   // a square: bars above and below
      {1001, 600, {100, 0, 800, 600}},
      {721, 540, {0, 0, 720, 540}},
      {0, 100, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) EXPECT_EQ(window::PictureArea(c.w, c.h), c.area) << c.w << "x" << c.h;
}

TEST(WindowScaling, FirstSizeFitsTheDesktop) {
  const struct {
    int w, h, width, height;
  } cases[] = {
      {1600, 1200, 1440, 1080}, {1920, 1050, 1080, 810}, {1280, 1024, 1080, 810},
      {1024, 768, 720, 540},    {800, 600, 720, 540},    {640, 480, 720, 540},
      // 4K and larger: the largest whole multiple of 720x540 that fits.
      {3840, 2160, 2880, 2160}, {3840, 2110, 2160, 1620}, {3840, 2159, 2160, 1620},
      {2880, 2160, 2880, 2160}, {2879, 2160, 2160, 1620}, {7680, 4320, 5760, 4320},
      {2560, 1440, 1440, 1080}, {2160, 1619, 1440, 1080},
  };
  for (const auto& c : cases) {
    const Area a = window::InitialSize(c.w, c.h);
    EXPECT_EQ(a.width, c.width) << c.w << "x" << c.h;
    EXPECT_EQ(a.height, c.height) << c.w << "x" << c.h;
  }
}

// 400 card lines on 1080 window lines: window line y shows card line
// floor((y + 0.5) * 400 / 1080); on 1440 columns each of 720 twice.
TEST(WindowScaling, EachWindowDotShowsTheCardDotUnderItsCentre) {
  const auto rows = window::NearestSources(1080, 400);
  ASSERT_EQ(rows.size(), 1080u);
  const struct {
    int y, source;
  } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {13, 5}, {14, 5}, {40, 15}, {1079, 399}};
  for (const auto& c : cases) EXPECT_EQ(rows[c.y], c.source) << "line " << c.y;
  const auto columns = window::NearestSources(1440, 720);
  for (int x = 0; x < 1440; ++x) EXPECT_EQ(columns[x], x / 2) << "column " << x;
  const auto shrunk = window::NearestSources(360, 720);
  for (int x = 0; x < 360; ++x) EXPECT_EQ(shrunk[x], 2 * x + 1) << "column " << x;
}

}  // namespace
