/*
 * Writes 8-bit RGB or RGBA pixels to a PNG file through libpng, with both public functions sharing
 * one writer that differs only in the channel count. Failures come back as false, and each exit
 * after the file opens closes it and frees what libpng allocated.
 */
#include "render/png.h"

#include <png.h>

#include <cstdio>

namespace render {

namespace {

bool Write(const std::string& path, const std::vector<std::uint8_t>& pixels, int width, int height,
           int channels) {
  // Checked before the file is opened, so a wrong size leaves an existing file untouched.
  if (width <= 0 || height <= 0 ||
      pixels.size() != static_cast<std::size_t>(width) * height * channels)
    return false;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(f);
    return false;
  }
  // No error handler was given, so libpng reports errors by jumping back here; this must be set
  // before the calls below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y)
    png_write_row(png, const_cast<png_bytep>(&pixels[static_cast<std::size_t>(y) * width * channels]));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only on closing, so a full disk can first show here.
  return std::fclose(f) == 0;
}

}  // namespace

bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width,
              int height) {
  return Write(path, rgb, width, height, 3);
}

bool WritePngRgba(const std::string& path, const std::vector<std::uint8_t>& rgba, int width,
                  int height) {
  return Write(path, rgba, width, height, 4);
}

}  // namespace render
