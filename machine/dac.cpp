#include "machine/dac.h"

#include <algorithm>

#include "render/vga_palette.h"

namespace machine {

// As the BIOS leaves it after setting a colour text mode.
Dac::Dac() { std::copy(std::begin(render::kPowerOnDac), std::end(render::kPowerOnDac), registers_.begin()); }

void Dac::WriteReadIndex(std::uint8_t index) {
  readIndex_ = index;
  readComponent_ = 0;
}

void Dac::WriteWriteIndex(std::uint8_t index) {
  writeIndex_ = index;
  writeComponent_ = 0;
}

void Dac::WriteData(std::uint8_t value) {
  registers_[writeIndex_ * 3 + writeComponent_] = value & 0x3F;
  if (record_) record_->Colours();
  if (++writeComponent_ == 3) {
    writeComponent_ = 0;
    ++writeIndex_;  // wraps from 255 to 0 as the 8-bit counter does
  }
}

std::uint8_t Dac::ReadData() {
  const std::uint8_t v = registers_[readIndex_ * 3 + readComponent_];
  if (++readComponent_ == 3) {
    readComponent_ = 0;
    ++readIndex_;
  }
  return v;
}

void Dac::Load(const std::array<std::uint8_t, 768>& values) {
  for (std::size_t i = 0; i < values.size(); ++i) registers_[i] = values[i] & 0x3F;
  if (record_) record_->Colours();
}

}  // namespace machine
