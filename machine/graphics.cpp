#include "machine/graphics.h"

namespace machine {

// Mode 3: host odd/even on, text mode with chain odd/even, window at B8000h.
GraphicsController::GraphicsController()
    : registers_{0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF} {}

}  // namespace machine
