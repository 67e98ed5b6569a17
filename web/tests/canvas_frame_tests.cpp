/*
 * Checks CanvasFrame by comparing its dots and rectangles with generated pictures. The first test
 * fills the frame from one picture, then renews a few cells from another and compares each dot
 * with the picture it should come from. The second gives rectangles that overlap the screen's
 * edges, lie outside or are empty, and a picture of the wrong size.
 */
#include "web/canvas_frame.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace {

constexpr int kWidth = 720, kHeight = 400;

std::vector<std::uint8_t> Picture(std::uint8_t seed) {
  std::vector<std::uint8_t> rgb(kWidth * kHeight * 3);
  // Seeds 1 and 2 differ by 13 in every byte, so an old dot cannot pass for a new one. Without i /
  // 2161, dots 16 rows apart would be equal, since 16 * 2160 * 7 is a multiple of 256, and a copy
  // off by one cell row would go unnoticed.
  for (std::size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<std::uint8_t>(i * 7 + seed * 13 + i / 2161);
  return rgb;
}

// The dot at x, y of the frame, as four bytes.
std::vector<std::uint8_t> Dot(const web::CanvasFrame& frame, int x, int y) {
  const std::uint8_t* at = frame.Dots() + (y * kWidth + x) * 4;
  return {at[0], at[1], at[2], at[3]};
}

std::vector<std::uint8_t> Rgb255(const std::vector<std::uint8_t>& rgb, int x, int y) {
  const std::uint8_t* at = rgb.data() + (y * kWidth + x) * 3;
  return {at[0], at[1], at[2], 255};
}

TEST(CanvasFrame, WholeScreenFirstThenOnlyTheChangedCells) {
  web::CanvasFrame frame;
  ASSERT_EQ(frame.Size(), std::size_t{kWidth * kHeight * 4});
  const std::vector<std::uint8_t> first = Picture(1);
  frame.Update(first, {{0, 0, 80, 25}});
  ASSERT_EQ(frame.Changed().size(), 1u);
  EXPECT_EQ(frame.Changed()[0].x, 0);
  EXPECT_EQ(frame.Changed()[0].width, 720);
  EXPECT_EQ(frame.Changed()[0].height, 400);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) ASSERT_EQ(Dot(frame, x, y), Rgb255(first, x, y)) << x << "," << y;

  // Cells 3..4 of rows 2..4 and cell 79 of row 24 taken from the next
  // picture; every other dot stays the first picture's.
  const std::vector<std::uint8_t> next = Picture(2);
  frame.Update(next, {{3, 2, 2, 3}, {79, 24, 1, 1}});
  ASSERT_EQ(frame.Changed().size(), 2u);
  const web::CanvasFrame::DotRect a = frame.Changed()[0], b = frame.Changed()[1];
  EXPECT_EQ((std::vector<int>{a.x, a.y, a.width, a.height}), (std::vector<int>{27, 32, 18, 48}));
  EXPECT_EQ((std::vector<int>{b.x, b.y, b.width, b.height}), (std::vector<int>{711, 384, 9, 16}));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      // A cell is 9 by 16 dots, so columns 3 and 4 span x 27 to 44. The last cell ends at the
      // screen's corner and needs no upper bounds.
      const bool inside = (x >= 27 && x < 45 && y >= 32 && y < 80) || (x >= 711 && y >= 384);
      ASSERT_EQ(Dot(frame, x, y), Rgb255(inside ? next : first, x, y)) << x << "," << y;
    }
}

TEST(CanvasFrame, RectanglesBeyondTheScreenAreCutAndWrongPicturesRefused) {
  struct Case {
    render::Rect cells;
    std::vector<int> dots;  // empty: nothing to put
  };
  // In the first case the ends 83 and 28 are cut to 80 and 25, leaving 2 by 2 cells, or 18 by 32
  // dots.
  const Case cases[] = {
      {{78, 23, 5, 5}, {702, 368, 18, 32}},
      {{0, 0, 0, 3}, {}},
      {{80, 0, 1, 1}, {}},
      {{-2, -1, 4, 2}, {0, 0, 18, 16}},
  };
  for (const Case& c : cases) {
    web::CanvasFrame frame;
    frame.Update(Picture(3), {c.cells});
    if (c.dots.empty()) {
      EXPECT_TRUE(frame.Changed().empty());
      continue;
    }
    ASSERT_EQ(frame.Changed().size(), 1u);
    const web::CanvasFrame::DotRect r = frame.Changed()[0];
    EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), c.dots);
  }
  web::CanvasFrame frame;
  // Four bytes a dot instead of three: an RGBA buffer must be refused by its size.
  EXPECT_THROW(frame.Update(std::vector<std::uint8_t>(kWidth * kHeight * 4), {{0, 0, 1, 1}}), std::invalid_argument);
}

}  // namespace
