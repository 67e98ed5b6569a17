#pragma once
// VGA attribute controller, port 3C0h: one port for index and data, told apart
// by a flip-flop that a read of input status 1 (3DAh) resets to "index".
// Registers 00h-0Fh map the 16 text colours to DAC registers.
#include <array>
#include <cstdint>

#include "machine/changes.h"

namespace machine {

class AttributeController {
 public:
  AttributeController();
  void Write(std::uint8_t value);
  void ResetFlipFlop() { expectIndex_ = true; }
  std::uint8_t ReadData() const { return index_ < 16 ? palette_[index_] : 0; }

  const std::array<std::uint8_t, 16>& Palette() const { return palette_; }
  void SetPalette(std::uint8_t colour, std::uint8_t dacIndex) {
    palette_[colour & 15] = dacIndex & 0x3F;
    if (record_) record_->Colours();
  }

 // Where the colour changes are recorded; none for a part on its own.
  void Record(ChangeRecord* record) { record_ = record; }

 private:
  ChangeRecord* record_ = nullptr;
  std::array<std::uint8_t, 16> palette_{};
  std::uint8_t index_ = 0;
  bool expectIndex_ = true;
};

}  // namespace machine
