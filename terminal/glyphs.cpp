/*
 * Maps a character code to its glyph; 0 and 255 are blank.
 */
#include "terminal/glyphs.h"

#include "render/cp437.h"

namespace terminal {

char32_t GlyphOf(std::uint8_t code) {
  if (code == 0 || code == 255) return U' ';
  return cp437::toUnicode[code];
}

}  // namespace terminal
