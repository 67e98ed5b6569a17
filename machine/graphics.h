#pragma once
// VGA graphics controller: index port 3CEh, data port 3CFh (16-bit write to 3CEh
// sets index and value at once).
//   04h read map select: the plane that CPU reads come from (bits 0-1)
//   05h graphics mode:   bits 0-1 write mode, bit 3 read mode, bit 4 host odd/even
//   06h miscellaneous:   bit 0 graphics (1) or alphanumeric (0), bit 1 chain odd/even,
//                        bits 2-3 memory map: 0 A0000h-BFFFFh, 1 A0000h-AFFFFh,
//                        2 B0000h-B7FFFh, 3 B8000h-BFFFFh
#include <array>
#include <cstdint>

namespace machine {

class GraphicsController {
 public:
  static constexpr std::uint8_t kReadMapSelect = 0x04;
  static constexpr std::uint8_t kGraphicsMode = 0x05;
  static constexpr std::uint8_t kMiscellaneous = 0x06;

  GraphicsController();
  void WriteIndex(std::uint8_t index) { index_ = index & 0x0F; }
  void WriteData(std::uint8_t value) {
    if (index_ < registers_.size()) registers_[index_] = value;
  }
  std::uint8_t ReadData() const { return index_ < registers_.size() ? registers_[index_] : 0xFF; }

  std::uint8_t readMapSelect() const { return registers_[kReadMapSelect] & 3; }
  bool hostOddEven() const { return (registers_[kGraphicsMode] & 0x10) != 0; }
  std::uint8_t memoryMap() const { return (registers_[kMiscellaneous] >> 2) & 3; }
  std::uint8_t Register(std::uint8_t index) const { return registers_[index % registers_.size()]; }

 private:
  std::uint8_t index_ = 0;
  std::array<std::uint8_t, 9> registers_{};
};

}  // namespace machine
