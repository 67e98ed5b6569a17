/*
 * Writes a small picture, reads it back with libpng's simplified interface and compares the bytes,
 * then checks that a mismatched size is refused.
 */
#include "render/png.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>

#include "tests/support/temp_dir.h"

namespace {

TEST(WritePng, ReadsBackWithTheSamePixels) {
  std::vector<std::uint8_t> rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30};
  const testsupport::TempDir folder;
  const std::string path = (folder.path / "2x2.png").string();
  ASSERT_TRUE(render::WritePng(path, rgb, 2, 2));
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
  EXPECT_EQ(img.width, 2u);
  EXPECT_EQ(img.height, 2u);
  // Set before PNG_IMAGE_SIZE, which takes the channel count from it: 2 * 2 * 3 = 12 bytes.
  img.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> back(PNG_IMAGE_SIZE(img));
  ASSERT_TRUE(png_image_finish_read(&img, nullptr, back.data(), 0, nullptr));
  EXPECT_EQ(back, rgb);
  std::remove(path.c_str());
  // A 3x2 picture needs 18 bytes and `rgb` holds 12.
  EXPECT_FALSE(render::WritePng(path, rgb, 3, 2));
}

}  // namespace
