#pragma once
// Terminals whose cursor moves to the next line as soon as the last column
// is written, as ANSI.SYS's did: CTerm (SyncTERM) and the terminfo kinds
// that stand for such terminals (ansi, pc3, the bulletin-board ones). On
// those, a glyph written at row 25, column 80 scrolls the whole screen, so
// autowrap is held off (DECAWM, CSI ? 7 l) while the program runs and given
// back (CSI ? 7 h) on every way out, with the cursor's shape and reset.
#include <string>

#include "terminal/capabilities.h"

namespace terminal {

bool ImmediateWrap(const std::string& term);
// Adds the autowrap controls to the start and leaving bytes, once.
void HoldWrap(Capabilities& caps);

}  // namespace terminal
