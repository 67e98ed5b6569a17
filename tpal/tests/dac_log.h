#pragma once
// Reads the DAC writes back out of the machine's port log: each is a write to
// the write index followed by 768 data bytes, as the program sent them (before
// the DAC dropped their top bits).
#include <array>
#include <vector>

#include "machine/machine.h"

using DacWrite = std::array<std::uint8_t, 768>;

inline std::vector<DacWrite> DacWrites(const std::vector<machine::PortAccess>& log) {
  std::vector<DacWrite> writes;
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i].kind != machine::PortAccess::kOut || log[i].port != 0x3C8) continue;
    DacWrite w{};
    std::size_t n = 0;
    for (std::size_t j = i + 1; j < log.size() && n < 768; ++j) {
      if (log[j].kind == machine::PortAccess::kOut && log[j].port == 0x3C9) w[n++] = log[j].value & 0xFF;
      else break;
    }
    if (n == 768) writes.push_back(w);
  }
  return writes;
}

inline bool TouchesVga(const std::vector<machine::PortAccess>& log) {
  for (const auto& a : log)
    if (a.port >= 0x3C0 && a.port <= 0x3CF) return true;
  return false;
}
