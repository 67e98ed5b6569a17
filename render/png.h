#pragma once
// Pictures written as PNG files, for the tools and tests that keep them. The
// renderer itself needs no image library, so hosts without libpng (the web
// page) link the renderer alone.
#include <cstdint>
#include <string>
#include <vector>

namespace render {

// An 8-bit RGB PNG of `rgb` (3 bytes a pixel, row by row from the top); false
// when the sizes do not match or the file cannot be written.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width,
              int height);
// The same with an alpha channel: 4 bytes a pixel, RGBA.
bool WritePngRgba(const std::string& path, const std::vector<std::uint8_t>& rgba, int width,
                  int height);

}  // namespace render
