// XBin: an 11-byte header ("XBIN", 1Ah, width and height in cells as 16-bit
// little-endian numbers, the font's height in scan lines, flags), then the
// palette (16 x red, green, blue, 6 bits) if flag bit 0, the font (256 or, with
// bit 4, 512 glyphs of font-height bytes) if bit 1, then the cells as
// character and attribute bytes, run-length compressed if bit 2. Bit 3 makes
// attribute bit 7 a bright background instead of blink.
//
// Compressed cells come in runs: a byte whose bits 7-6 say what repeats and
// bits 5-0 the run's length less one (1 to 64 cells), then
//   00: the run's character and attribute pairs, as they are;
//   01: one character for the whole run, then an attribute a cell;
//   10: one attribute for the whole run, then a character a cell;
//   11: one character and one attribute, for every cell of the run.
// The writer keeps each run inside a row, as the format's own tools do; the
// reader takes runs across rows as well.

#include <array>
#include <climits>
#include <cstring>

#include "tools/assetc/art.h"

namespace assetc {

namespace {
constexpr std::uint8_t kPalette = 0x01, kFont = 0x02, kCompressed = 0x04, k512 = 0x10;
constexpr std::size_t kHeader = 11;
constexpr int kCells = 2000;

// The cells of one row, each run as short as it can be.
void CompressRow(const std::uint8_t* row, Bytes& out) {
  auto ch = [&](int c) { return row[2 * c]; };
  auto at = [&](int c) { return row[2 * c + 1]; };
  // best[i]: fewest bytes for cells [i, 80); how[i]: the run chosen there.
  std::array<int, 81> best{};
  std::array<std::pair<int, int>, 80> how{};  // kind, length
  best[80] = 0;
  for (int i = 79; i >= 0; --i) {
    best[i] = INT_MAX;
    bool sameChar = true, sameAttr = true;
    for (int len = 1; len <= 64 && i + len <= 80; ++len) {
      const int last = i + len - 1;
      sameChar = sameChar && ch(last) == ch(i);
      sameAttr = sameAttr && at(last) == at(i);
      const int cost[4] = {1 + 2 * len, sameChar ? 2 + len : INT_MAX, sameAttr ? 2 + len : INT_MAX,
                           sameChar && sameAttr ? 3 : INT_MAX};
      for (int kind = 0; kind < 4; ++kind) {
        if (cost[kind] == INT_MAX) continue;
        const int total = cost[kind] + best[i + len];
        if (total < best[i] || (total == best[i] && len > how[i].second)) {  // ties: the longer run first
          best[i] = total;
          how[i] = {kind, len};
        }
      }
    }
  }
  for (int i = 0; i < 80;) {
    const auto [kind, len] = how[i];
    out.push_back(static_cast<std::uint8_t>(kind << 6 | (len - 1)));
    if (kind == 1 || kind == 3) out.push_back(ch(i));
    if (kind == 2 || kind == 3) out.push_back(at(i));
    for (int c = i; c < i + len; ++c) {
      if (kind == 0 || kind == 2) out.push_back(ch(c));
      if (kind == 0 || kind == 1) out.push_back(at(c));
    }
    i += len;
  }
}

struct Layout {
  std::uint8_t flags;
  int fontHeight;
  std::size_t font;   // where the font starts
  std::size_t cells;  // where the cells start
};

Layout ReadHeader(const Bytes& d, const std::string& name) {
  if (d.size() < kHeader || std::memcmp(d.data(), "XBIN\x1A", 5) != 0)
    throw Error(name + ": not an XBin (no \"XBIN\" 1Ah header)");
  const int width = d[5] | (d[6] << 8), height = d[7] | (d[8] << 8);
  Layout l{d[10], d[9], kHeader, kHeader};
  if (l.flags & k512) throw Error(name + ": a 512-glyph XBin; only 256-glyph fonts can be taken");
  if (width != 80 || height != 25)
    throw Error(name + ": the picture is " + std::to_string(width) + "x" + std::to_string(height) +
                " cells, needs 80x25");
  if (l.flags & kPalette) l.font = l.cells = kHeader + 48;
  if (l.flags & kFont) {
    if (l.fontHeight < 1 || l.fontHeight > 32)
      throw Error(name + ": the font is " + std::to_string(l.fontHeight) +
                  " scan lines high; an XBin font has 1 to 32");
    l.cells = l.font + 256 * static_cast<std::size_t>(l.fontHeight);
  }
  if (d.size() < l.cells)
    throw Error(name + ": cut short, " + std::to_string(d.size()) + " bytes of " + std::to_string(l.cells) +
                " before the cells");
  return l;
}

// After the cells only a lone end-of-file byte may stand: DOS's, not data.
void Ends(const Bytes& d, std::size_t end, const std::string& name) {
  if (d.size() > end && !(d.size() == end + 1 && d[end] == 0x1A))
    throw Error(name + ": " + std::to_string(d.size() - end) + " bytes after the picture");
}
}  // namespace

Bytes WriteXBin(const Screen& screen, const Colours& colours, const Glyphs& glyphs, bool compress) {
  Bytes out = {'X', 'B', 'I', 'N', 0x1A, 80, 0, 25, 0, 16,
               static_cast<std::uint8_t>(kPalette | kFont | (compress ? kCompressed : 0))};
  out.insert(out.end(), colours.begin(), colours.end());
  out.insert(out.end(), glyphs.begin(), glyphs.end());
  if (!compress) {
    out.insert(out.end(), screen.begin(), screen.end());
    return out;
  }
  for (int r = 0; r < 25; ++r) CompressRow(&screen[160 * r], out);
  return out;
}

Screen ReadXBin(const Bytes& d, const std::string& name) {
  const Layout l = ReadHeader(d, name);
  Screen s;
  if (!(l.flags & kCompressed)) {
    const std::size_t need = l.cells + 4000;
    if (d.size() < need)
      throw Error(name + ": cut short, " + std::to_string(d.size()) + " bytes of " + std::to_string(need));
    Ends(d, need, name);
    std::memcpy(s.data(), d.data() + l.cells, 4000);
    return s;
  }
  std::size_t p = l.cells;
  auto next = [&](int cell) {
    if (p >= d.size())
      throw Error(name + ": the compressed cells end at cell " + std::to_string(cell) + " of 2000");
    return d[p++];
  };
  for (int n = 0; n < kCells;) {
    const std::uint8_t run = next(n);
    const int kind = run >> 6, len = (run & 0x3F) + 1;
    if (n + len > kCells)
      throw Error(name + ": a run of " + std::to_string(len) + " cells from cell " + std::to_string(n) +
                  " goes past the picture's 2000");
    const std::uint8_t ch = (kind == 1 || kind == 3) ? next(n) : 0;
    const std::uint8_t attr = (kind == 2 || kind == 3) ? next(n) : 0;
    for (int k = 0; k < len; ++k, ++n) {
      s[2 * n] = (kind == 1 || kind == 3) ? ch : next(n);
      s[2 * n + 1] = (kind == 2 || kind == 3) ? attr : next(n);
    }
  }
  Ends(d, p, name);
  return s;
}

Glyphs ReadXBinFont(const Bytes& d, const std::string& name) {
  const Layout l = ReadHeader(d, name);
  if (!(l.flags & kFont)) throw Error(name + ": carries no font");
  if (l.fontHeight != 16)
    throw Error(name + ": its font is 8x" + std::to_string(l.fontHeight) +
                "; a font comes in as 256 glyphs of 8x16");
  Glyphs g;
  std::memcpy(g.data(), d.data() + l.font, g.size());
  return g;
}

}  // namespace assetc
