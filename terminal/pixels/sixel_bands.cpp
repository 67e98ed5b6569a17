#include "terminal/pixels/sixel_bands.h"

#include <algorithm>

namespace terminal {

const std::string* SixelBands::Find(const std::vector<std::uint8_t>& index, int x, int y, int width, int height,
                                    int registers) const {
  if (x != x_ || y != y_ || width != width_ || height != height_ || registers != registers_) return nullptr;
  const std::size_t size = static_cast<std::size_t>(width) * height;
  if (index.size() < size || index_.size() != size) return nullptr;
  return std::equal(index_.begin(), index_.end(), index.begin()) ? &bands_ : nullptr;
}

void SixelBands::Keep(const std::vector<std::uint8_t>& index, int x, int y, int width, int height, int registers,
                      const std::string& bands) {
  const std::size_t size = static_cast<std::size_t>(width) * height;
  index_.assign(index.begin(), index.begin() + static_cast<std::ptrdiff_t>(std::min(size, index.size())));
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  registers_ = registers;
  bands_ = bands;
}

}  // namespace terminal
