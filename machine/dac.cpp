#include "machine/dac.h"

namespace machine {

std::array<std::uint8_t, 768> TextModePalette() {
  std::array<std::uint8_t, 768> p{};
  for (int i = 0; i < 64; ++i) {
    const int primary[3] = {(i >> 2) & 1, (i >> 1) & 1, i & 1};    // red, green, blue at 2/3
    const int secondary[3] = {(i >> 5) & 1, (i >> 4) & 1, (i >> 3) & 1};  // at 1/3
    for (int c = 0; c < 3; ++c) p[i * 3 + c] = static_cast<std::uint8_t>(primary[c] * 0x2A + secondary[c] * 0x15);
  }
  return p;
}

Dac::Dac() : registers_(TextModePalette()) {}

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
}

}  // namespace machine
