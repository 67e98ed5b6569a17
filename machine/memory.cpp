#include "machine/memory.h"

namespace machine {

bool MemoryWindow::Decode(std::uint32_t address, std::uint32_t& offset) const {
  static constexpr std::uint32_t kBase[4] = {0xA0000, 0xA0000, 0xB0000, 0xB8000};
  static constexpr std::uint32_t kSize[4] = {0x20000, 0x10000, 0x8000, 0x8000};
  const std::uint8_t map = gfx_.memoryMap();
  if (address < kBase[map] || address >= kBase[map] + kSize[map]) return false;
  offset = address - kBase[map];
  return true;
}

void MemoryWindow::Write(std::uint32_t address, std::uint8_t value) {
  std::uint32_t offset;
  if (!Decode(address, offset)) return;
  std::uint8_t planes = seq_.mapMask();
  if (seq_.chain4()) {
    planes &= static_cast<std::uint8_t>(1u << (offset & 3));
    offset >>= 2;
  } else if (seq_.oddEvenAddressing()) {
    planes &= (offset & 1) ? 0x0A : 0x05;
    offset &= ~1u;
  }
  for (int p = 0; p < 4; ++p)
    if (planes & (1u << p)) planes_.Write(p, offset, value);
}

std::uint8_t MemoryWindow::Read(std::uint32_t address) const {
  std::uint32_t offset;
  if (!Decode(address, offset)) return 0xFF;
  int plane = gfx_.readMapSelect();
  if (seq_.chain4()) {
    plane = offset & 3;
    offset >>= 2;
  } else if (gfx_.hostOddEven()) {
    plane = (plane & 2) | (offset & 1);
    offset &= ~1u;
  }
  return planes_.Read(plane, offset);
}

std::uint32_t MemoryWindow::Move(std::uint32_t to, std::uint32_t from, std::uint32_t count) {
  // The text mode's own set-up (B8000h, odd/even both ways, no chain 4):
  // a byte at an even address goes from one plane to the planes the map mask
  // leaves of 0 and 2, at an odd one of 1 and 3, at the pair's even offset.
  // The registers are read once, not at every byte; anything else goes byte
  // by byte.
  const bool textLayout = gfx_.memoryMap() == 3 && !seq_.chain4() && seq_.oddEvenAddressing() && gfx_.hostOddEven();
  const std::uint32_t base = 0xB8000, end = base + 0x8000;
  if (!textLayout || from < base || to < base || from + count > end || to + count > end) {
    for (std::uint32_t i = 0; i < count; ++i) Write(to + i, Read(from + i));
    return count;
  }
  const int readPlane[2] = {gfx_.readMapSelect() & 2, (gfx_.readMapSelect() & 2) | 1};
  const std::uint8_t writePlanes[2] = {static_cast<std::uint8_t>(seq_.mapMask() & 0x05),
                                       static_cast<std::uint8_t>(seq_.mapMask() & 0x0A)};
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t source = from + i - base, target = to + i - base;
    const std::uint8_t value = planes_.Read(readPlane[source & 1], source & ~1u);
    for (int p = 0; p < 4; ++p)
      if (writePlanes[target & 1] & (1u << p)) planes_.Write(p, target & ~1u, value);
  }
  return count;
}

}  // namespace machine
