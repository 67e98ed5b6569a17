#include "machine/attribute.h"

#include <algorithm>

#include "render/vga_palette.h"

namespace machine {

// As the BIOS leaves it for the colour text modes.
AttributeController::AttributeController() {
  std::copy(std::begin(render::kPowerOnAttributePalette), std::end(render::kPowerOnAttributePalette), palette_.begin());
}

void AttributeController::Write(std::uint8_t value) {
  if (expectIndex_) {
    index_ = value & 0x1F;
  } else if (index_ < 16) {
    palette_[index_] = value & 0x3F;
    if (record_) record_->Colours();
  }
  expectIndex_ = !expectIndex_;
}

}  // namespace machine
