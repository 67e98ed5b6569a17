#pragma once
// The VGA's colour look-up table: 256 registers of red, green and blue, six bits each.
//   3C7h (write) read index: the register that data-port reads start from
//   3C8h (write) write index: every write starts a new red, green, blue triple
//   3C9h (read/write) data: successive red, green, blue bytes; the register number
//        counts up by itself after every blue
// Reads and writes keep separate positions, so a read index set before a write
// index still governs the reads that follow.
#include <array>
#include <cstdint>

#include "machine/changes.h"

namespace machine {

class Dac {
 public:
  Dac();

  void WriteReadIndex(std::uint8_t index);
  void WriteWriteIndex(std::uint8_t index);
  void WriteData(std::uint8_t value);  // only the low six bits reach the register
  std::uint8_t ReadData();
  std::uint8_t WriteIndex() const { return writeIndex_; }

  // The registers as the card holds them: 768 bytes, red, green, blue per register.
  const std::array<std::uint8_t, 768>& Registers() const { return registers_; }
  void Load(const std::array<std::uint8_t, 768>& values);  // a test's or a BIOS's setting

 // Where the colour changes are recorded; none for a part on its own.
  void Record(ChangeRecord* record) { record_ = record; }

 private:
  ChangeRecord* record_ = nullptr;
  std::array<std::uint8_t, 768> registers_{};
  std::uint8_t readIndex_ = 0;
  std::uint8_t readComponent_ = 0;
  std::uint8_t writeIndex_ = 0;
  std::uint8_t writeComponent_ = 0;
};

}  // namespace machine
