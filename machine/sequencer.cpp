#include "machine/sequencer.h"

namespace machine {

// Mode 3 as the BIOS leaves it: planes 0 and 1 writable, odd/even addressing on.
Sequencer::Sequencer() : registers_{0x03, 0x00, 0x03, 0x00, 0x02, 0x00, 0x00, 0x00} {}

}  // namespace machine
