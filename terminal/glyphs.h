#pragma once
// What the terminal shows for a character code of the VGA's text screen. The
// card draws every one of the 256 codes from its font, so none may reach the
// terminal as a control byte: codes 1-31 and 127 become their picture glyphs,
// and 0 and 255 (an empty glyph in the VGA's own font) become a space.
#include <cstdint>

#include "render/cp437.h"

namespace terminal {

inline char32_t GlyphOf(std::uint8_t code) { return code == 0 || code == 255 ? U' ' : cp437::toUnicode[code]; }

// A glyph whose look is its background alone (a space) or its foreground
// alone (the full block); the other colour need not be sent for it.
inline bool ShowsOnlyBackground(char32_t glyph) { return glyph == U' '; }
inline bool ShowsOnlyForeground(char32_t glyph) { return glyph == U'\u2588'; }

}  // namespace terminal
