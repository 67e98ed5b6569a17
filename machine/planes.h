#pragma once
// The VGA's display memory: four planes of 64 KiB. In the text modes plane 0
// holds the character codes, plane 1 the attributes (both at even offsets, as
// odd/even addressing lays them out) and plane 2 the character generator,
// 32 bytes a glyph from offset 0. Which text cells have been written since
// power-on is kept too: a host showing the screen in a terminal leaves the
// others as the terminal showed them. Each write goes into the machine's
// change record (changes.h), when the planes have one.
#include <algorithm>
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
      written_[offset / 2] = true;
      if (record_) record_->Cell(static_cast<int>(offset / 2));
    } else if (plane == 2 && offset < kFontBytes && record_) {
      record_->Glyph(static_cast<int>(offset / 32));
    }
  }

  // The text cell (0-1999) has had its character or attribute written.
  bool Written(int cell) const { return written_[static_cast<std::size_t>(cell)]; }
  void ForgetWrites() {
    written_.fill(false);
    if (record_) record_->EveryCell();
  }
  using WriteMarks = std::array<bool, kTextCells>;
  const WriteMarks& Marks() const { return written_; }
  // The screen scrolled up `lines` rows from what `before` marked: the marks
  // move with the cells, and the new rows count as unwritten.
  void ScrollWrites(const WriteMarks& before, int lines) {
    const auto n = static_cast<std::ptrdiff_t>(lines) * render::kTextColumns;
    std::copy(before.begin() + n, before.end(), written_.begin());
    std::fill(written_.end() - n, written_.end(), false);
    if (record_) record_->EveryCell();
  }

 private:
  std::array<std::array<std::uint8_t, kPlaneSize>, 4> planes_{};
  std::array<bool, kTextCells> written_{};
  ChangeRecord* record_ = nullptr;
};

}  // namespace machine
