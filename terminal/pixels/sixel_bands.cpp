/*
 * A one-entry cache of finished band text: each Keep replaces the entry, and Find returns it only
 * on an exact match.
 */
#include "terminal/pixels/sixel_bands.h"

#include <algorithm>

namespace terminal {

const std::string* SixelBands::Find(const std::uint8_t* index, std::size_t count, int x, int y, int width, int height,
                                    int registers) const {
  // The origin is part of the bytes: at x = 8 each colour's line opens with "!8?", at x = 0 with
  // no such run.
  if (x != x_ || y != y_ || width != width_ || height != height_ || registers != registers_) return nullptr;
  if (index_.size() != count) return nullptr;
  // Sizes match by now, so `index` is read only up to `count`; the next Keep overwrites the string
  // pointed to.
  return std::equal(index_.begin(), index_.end(), index) ? &bands_ : nullptr;
}

void SixelBands::Keep(const std::uint8_t* index, std::size_t count, int x, int y, int width, int height, int registers,
                      const std::string& bands) {
  index_.assign(index, index + count);
  x_ = x;
  y_ = y;
  width_ = width;
  height_ = height;
  registers_ = registers;
  bands_ = bands;
}

}  // namespace terminal
