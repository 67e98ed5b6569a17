#include "terminal/glyphs.h"


#include "render/cp437.h"
#include "render/utf8.h"

namespace terminal {

char32_t GlyphOf(std::uint8_t code) {
  if (code == 0 || code == 255) return U' ';
  return cp437::toUnicode[code];
}

std::size_t Utf8Length(char32_t u) {
  if (u < 0x80) return 1;
  if (u < 0x800) return 2;
  if (u < 0x10000) return 3;
  return 4;
}

void AppendUtf8(std::string& out, char32_t u) { utf8::Append(out, u); }

}  // namespace terminal
