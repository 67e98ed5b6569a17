#pragma once
// The DAC as both halves of the driver reach it: its three ports, and the
// working palette shown darker by a given amount.
#include <cstdint>

namespace tpal {

constexpr std::uint16_t kDacReadIndex = 0x3C7;
constexpr std::uint16_t kDacWriteIndex = 0x3C8;
constexpr std::uint16_t kDacData = 0x3C9;

// Writes the working palette with `amount` taken off every byte, the byte
// read as signed and the difference taken in 16 bits, anything below 0 shown
// as 0. The working palette itself is left as it is.
void WriteDarkened(std::int16_t amount);

}  // namespace tpal
