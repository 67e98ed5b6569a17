#pragma once
// The VGA's display memory: four planes of 64 KiB. In the text modes plane 0
// holds the character codes, plane 1 the attributes (both at even offsets, as
// odd/even addressing lays them out) and plane 2 the character generator,
// 32 bytes a glyph from offset 0. Each write goes into the machine's change
// record (changes.h), when the planes have one.
#include <array>
#include <cstdint>

#include "machine/changes.h"

namespace machine {

class Planes {
 public:
  static constexpr std::size_t kPlaneSize = 0x10000;

  static constexpr int kTextCells = render::kTextCells;
  static constexpr std::uint32_t kFontBytes = 256 * 32;

  // Where the writes are recorded; none for planes on their own.
  void Record(ChangeRecord* record) { record_ = record; }

  std::uint8_t Read(int plane, std::uint32_t offset) const { return planes_[plane][offset % kPlaneSize]; }
  // A plane's 64 KiB as the CRT reads them.
  const std::uint8_t* Plane(int plane) const { return planes_[static_cast<std::size_t>(plane)].data(); }
  void Write(int plane, std::uint32_t offset, std::uint8_t v) {
    offset %= kPlaneSize;
    planes_[plane][offset] = v;
    if (plane < 2 && offset < kTextCells * 2) {
      if (record_) record_->Cell(static_cast<int>(offset / 2));
    } else if (plane == 2 && offset < kFontBytes && record_) {
      record_->Glyph(static_cast<int>(offset / 32));
    }
  }

 private:
  std::array<std::array<std::uint8_t, kPlaneSize>, 4> planes_{};
  ChangeRecord* record_ = nullptr;
};

}  // namespace machine
