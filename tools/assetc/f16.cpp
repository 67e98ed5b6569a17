// Raw 8x16 fonts as DOS font editors and loaders keep them: 256 glyphs of 16
// bytes, one a scan line from the top, bit 7 the leftmost dot, no header.

#include <cstring>

#include "tools/assetc/art.h"

namespace assetc {

Bytes WriteF16(const Glyphs& glyphs) { return Bytes(glyphs.begin(), glyphs.end()); }

Glyphs ReadF16(const Bytes& d, const std::string& name) {
  if (d.size() != 4096)
    throw Error(name + ": wrong size, " + std::to_string(d.size()) +
                " bytes; an F16 font is 4096 (256 glyphs of 16 bytes)");
  Glyphs g;
  std::memcpy(g.data(), d.data(), 4096);
  return g;
}

Glyphs ShownRows(const Font& font) {
  Glyphs g{};
  for (int c = 0; c < 256; ++c) std::memcpy(&g[16 * c], &font[32 * c], 16);
  return g;
}

Colours CardColours(const std::uint8_t* attributePalette, const std::uint8_t* dac) {
  Colours c{};
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 3; ++k) c[3 * i + k] = dac[3 * (attributePalette[i] & 0x3F) + k] & 0x3F;
  return c;
}

}  // namespace assetc
