#pragma once
// The VGA's display memory: four planes of 64 KiB. In the text modes plane 0
// holds the character codes, plane 1 the attributes (both at even offsets, as
// odd/even addressing lays them out) and plane 2 the character generator,
// 32 bytes a glyph from offset 0.
#include <array>
#include <cstdint>

namespace machine {

class Planes {
 public:
  static constexpr std::size_t kPlaneSize = 0x10000;

  std::uint8_t Read(int plane, std::uint32_t offset) const { return planes_[plane][offset % kPlaneSize]; }
  void Write(int plane, std::uint32_t offset, std::uint8_t v) { planes_[plane][offset % kPlaneSize] = v; }

 private:
  std::array<std::array<std::uint8_t, kPlaneSize>, 4> planes_{};
};

}  // namespace machine
