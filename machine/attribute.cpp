#include "machine/attribute.h"

namespace machine {

// The BIOS's mapping for the colour text modes: brown (6) shows DAC register 20,
// the bright colours 8-15 registers 56-63.
AttributeController::AttributeController()
    : palette_{0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63} {}

void AttributeController::Write(std::uint8_t value) {
  if (expectIndex_) {
    index_ = value & 0x1F;
  } else if (index_ < 16) {
    palette_[index_] = value & 0x3F;
  }
  expectIndex_ = !expectIndex_;
}

}  // namespace machine
