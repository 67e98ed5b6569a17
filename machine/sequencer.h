#pragma once
// VGA sequencer: index port 3C4h, data port 3C5h. A 16-bit write to 3C4h sets
// the index from the low byte and the register from the high byte at once.
//   02h map mask:    bits 0-3 enable CPU writes to planes 0-3
//   04h memory mode: bit 1 extended memory, bit 2 odd/even addressing OFF when set,
//                    bit 3 chain-4
#include <array>
#include <cstdint>

namespace machine {

class Sequencer {
 public:
  static constexpr std::uint8_t kMapMask = 0x02;
  static constexpr std::uint8_t kMemoryMode = 0x04;

  Sequencer();
  void WriteIndex(std::uint8_t index) { index_ = index & 7; }
  void WriteData(std::uint8_t value) { registers_[index_] = value; }
  std::uint8_t ReadData() const { return registers_[index_]; }

  std::uint8_t mapMask() const { return registers_[kMapMask] & 0x0F; }
  bool oddEvenAddressing() const { return (registers_[kMemoryMode] & 0x04) == 0; }
  bool chain4() const { return (registers_[kMemoryMode] & 0x08) != 0; }
  std::uint8_t Register(std::uint8_t index) const { return registers_[index & 7]; }

 private:
  std::uint8_t index_ = 0;
  std::array<std::uint8_t, 8> registers_{};
};

}  // namespace machine
