/*
 * Decodes a PNG with libpng's simplified read calls, header first and pixels second, and fills the
 * result only once both succeed.
 */
#include "tools/art/tests/png_file.h"

#include <png.h>

#include <cstring>

namespace art::test {

Rgb ReadPng(const std::string& path) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  Rgb out;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return out;
  // Must precede PNG_IMAGE_SIZE, which counts bytes by this format: 80 by 25 pixels at three bytes
  // each take 6000.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return out;
  }
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.pixels = std::move(pixels);
  return out;
}

}  // namespace art::test
