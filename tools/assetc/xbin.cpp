// XBin: an 11-byte header ("XBIN", 1Ah, width and height in cells as 16-bit
// little-endian numbers, the font's height in scan lines, flags), then the
// palette (16 x red, green, blue, 6 bits) if flag bit 0, the font (256 or, with
// bit 4, 512 glyphs of font-height bytes) if bit 1, then the cells as
// character and attribute bytes, run-length compressed if bit 2. Bit 3 makes
// attribute bit 7 a bright background instead of blink.

#include <cstring>

#include "tools/assetc/art.h"

namespace assetc {

namespace {
constexpr std::uint8_t kPalette = 0x01, kFont = 0x02, kCompressed = 0x04, k512 = 0x10;
constexpr std::size_t kHeader = 11;
}  // namespace

Bytes WriteXBin(const Screen& screen, const Colours& colours, const Glyphs& glyphs) {
  Bytes out = {'X', 'B', 'I', 'N', 0x1A, 80, 0, 25, 0, 16, kPalette | kFont};
  out.insert(out.end(), colours.begin(), colours.end());
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  out.insert(out.end(), screen.begin(), screen.end());
  return out;
}

Screen ReadXBin(const Bytes& d, const std::string& name) {
  if (d.size() < kHeader || std::memcmp(d.data(), "XBIN\x1A", 5) != 0)
    throw Error(name + ": not an XBin (no \"XBIN\" 1Ah header)");
  const int width = d[5] | (d[6] << 8), height = d[7] | (d[8] << 8);
  const int fontHeight = d[9];
  const std::uint8_t flags = d[10];
  if (flags & k512) throw Error(name + ": a 512-glyph XBin; only 256-glyph fonts can be taken");
  if (flags & kCompressed) throw Error(name + ": a compressed XBin; only uncompressed ones can be taken");
  if (width != 80 || height != 25)
    throw Error(name + ": the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                " cells, needs 80x25");
  std::size_t at = kHeader;
  if (flags & kPalette) at += 48;
  if (flags & kFont) {
    if (fontHeight != 16)
      throw Error(name + ": the font is " + std::to_string(fontHeight) + " scan lines high, needs 16");
    at += 256 * 16;
  }
  const std::size_t need = at + 4000;
  if (d.size() < need)
    throw Error(name + ": cut short, " + std::to_string(d.size()) + " bytes of " + std::to_string(need));
  // A lone end-of-file byte after the cells is DOS's, not data.
  if (d.size() > need && !(d.size() == need + 1 && d[need] == 0x1A))
    throw Error(name + ": " + std::to_string(d.size() - need) + " bytes after the picture");
  Screen s;
  std::memcpy(s.data(), d.data() + at, 4000);
  return s;
}

}  // namespace assetc
