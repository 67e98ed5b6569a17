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

}  // namespace machine
