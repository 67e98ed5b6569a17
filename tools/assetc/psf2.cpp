// PSF2 console fonts as Linux's setfont loads them: a 32-byte header of
// little-endian 32-bit words (magic 72h B5h 4Ah 86h, version 0, header size,
// flags with bit 0 for a Unicode table, glyph count, bytes a glyph, height,
// width), the glyphs, then for each glyph its code points in UTF-8 ended by FFh.

#include "render/cp437.h"
#include "render/utf8.h"
#include "tools/assetc/art.h"

namespace assetc {

namespace {
void Le32(Bytes& out, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
}
}  // namespace

Bytes WritePsf2(const Glyphs& glyphs) {
  Bytes out = {0x72, 0xB5, 0x4A, 0x86};
  for (std::uint32_t v : {0u, 32u, 1u, 256u, 16u, 16u, 8u}) Le32(out, v);
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  for (int c = 0; c < 256; ++c) {
    std::string utf8;
    // Code 0 shows a blank but stands for no character.
    if (c != 0) utf8::Append(utf8, cp437::toUnicode[c]);
    // The look-alikes text in Greek uses for the sharp s and the micro sign.
    if (c == 225) utf8::Append(utf8, U'\u03B2');
    if (c == 230) utf8::Append(utf8, U'\u03BC');
    out.insert(out.end(), utf8.begin(), utf8.end());
    out.push_back(0xFF);
  }
  return out;
}

}  // namespace assetc
