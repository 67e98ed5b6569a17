#pragma once
// The bands of the last sixel picture, kept for the next. A fade changes the
// DAC alone: every dot keeps its colour register (the registers are numbered
// by first appearance, so the same dots sharing the same colours give the
// same numbers) and only the registers' colours change. Then the bands, most
// of the encoding's work and of its bytes' making, are the ones already
// made, and only the palette is new.
#include <cstdint>
#include <string>
#include <vector>

namespace terminal {

class SixelBands {
 public:
  // The bands made for `index` (`count` registers of the dots they were
  // worked out from, row by row; for a picture `width` x `height` from its
  // origin at `x`, `y`), or null when they are not the last ones kept.
  const std::string* Find(const std::uint8_t* index, std::size_t count, int x, int y, int width, int height,
                          int registers) const;
  void Keep(const std::uint8_t* index, std::size_t count, int x, int y, int width, int height, int registers,
            const std::string& bands);

 private:
  std::vector<std::uint8_t> index_;
  int x_ = -1, y_ = -1, width_ = 0, height_ = 0, registers_ = 0;
  std::string bands_;
};

}  // namespace terminal
