#pragma once
// PNG files read back as 8-bit RGB, for pictures drawn by other programs.
#include <cstdint>
#include <string>
#include <vector>

namespace art::test {

struct Rgb {
  int width = 0, height = 0;
  std::vector<std::uint8_t> pixels;  // red, green, blue, row by row
};

// Empty (width 0) when the file cannot be read as a PNG.
Rgb ReadPng(const std::string& path);

}  // namespace art::test
