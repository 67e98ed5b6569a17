#include "terminal/pixels/sixel_encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "render/nearest.h"
#include "render/text_mode.h"
#include "terminal/pixels/sixel_bands.h"

namespace terminal {
namespace {

struct Palette {
  std::array<std::uint32_t, kSixelRegisters> colours{};
  int size = 0;
  int last = 0;

  int IndexOf(std::uint32_t c) {
    if (size > 0 && colours[last] == c) return last;
    for (int i = 0; i < size; ++i)
      if (colours[i] == c) return last = i;
    if (size < kSixelRegisters) {
      colours[size] = c;
      return last = size++;
    }
    return last = Nearest(c);  // more colours than registers: the closest one stands in
  }

  int Nearest(std::uint32_t c) const {
    int best = 0;
    long bestDistance = -1;
    for (int i = 0; i < size; ++i) {
      long d = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const long a = (c >> shift) & 0xFF, b = (colours[i] >> shift) & 0xFF;
        d += (a - b) * (a - b);
      }
      if (bestDistance < 0 || d < bestDistance) {
        best = i;
        bestDistance = d;
      }
    }
    return best;
  }
};

std::uint32_t Pack(const std::uint8_t* p) { return (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2]; }

int Percent(std::uint32_t v) { return static_cast<int>((v * 100 + 127) / 255); }

void Run(std::string& out, char sixel, int count) {
  if (count >= 4) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// The DCS string's start: the raster attributes and every register's colour.
std::string Head(bool whole, int right, int bottom, const Palette& palette) {
  // P2: 1 leaves unset pixels as they were; a whole picture sets every one.
  std::string out = whole ? "\x1bP0;0;0q" : "\x1bP0;1;0q";
  out += "\"1;1;" + std::to_string(right) + ";" + std::to_string(bottom);
  for (int i = 0; i < palette.size; ++i) {
    const std::uint32_t c = palette.colours[i];
    out += "#" + std::to_string(i) + ";2;" + std::to_string(Percent(c >> 16)) + ";" +
           std::to_string(Percent((c >> 8) & 0xFF)) + ";" + std::to_string(Percent(c & 0xFF));
  }
  return out;
}

// The bands from the top of the picture to `bottom`, drawing the rows from
// `top` on: `row(y)` gives the registers of row y's `width` dots from column
// `left`. The string's end too.
template <class Row>
void Bands(std::string& out, const Row& row, int left, int top, int width, int bottom, int registers) {
  thread_local std::vector<std::uint8_t> bits;
  bits.assign(static_cast<std::size_t>(kSixelRegisters) * width, 0);
  for (int band = 0; band * 6 < bottom; ++band) {
    const int bandTop = band * 6;
    if (bandTop + 6 > top) {
      std::fill(bits.begin(), bits.end(), 0);
      std::uint16_t used = 0;
      for (int r = 0; r < 6; ++r) {
        const int y = bandTop + r;
        if (y < top || y >= bottom) continue;
        const std::uint8_t* registersOf = row(y);
        for (int x = 0; x < width; ++x) {
          bits[static_cast<std::size_t>(registersOf[x]) * width + x] |= static_cast<std::uint8_t>(1 << r);
          used |= static_cast<std::uint16_t>(1 << registersOf[x]);
        }
      }
      bool first = true;
      for (int c = 0; c < registers; ++c) {
        if (!(used & (1 << c))) continue;
        if (!first) out += '$';
        first = false;
        out += "#" + std::to_string(c);
        if (left > 0) Run(out, '?', left);
        const std::uint8_t* b = &bits[static_cast<std::size_t>(c) * width];
        int end = width;
        while (end > 0 && b[end - 1] == 0) --end;  // the rest of the line stays unset
        for (int x = 0; x < end;) {
          int n = 1;
          while (x + n < end && b[x + n] == b[x]) ++n;
          Run(out, static_cast<char>(63 + b[x]), n);
          x += n;
        }
      }
    }
    if ((band + 1) * 6 < bottom) out += '-';
  }
  out += "\x1b\\";
}

// Each of `from` dots is the source of some of the `sources`.
bool EveryDotShown(const std::vector<int>& sources, int from) {
  std::vector<bool> shown(static_cast<std::size_t>(from), false);
  for (int s : sources) shown[static_cast<std::size_t>(s)] = true;
  return std::find(shown.begin(), shown.end(), false) == shown.end();
}

}  // namespace

std::string EncodeSixel(const PixelImage& pic, const Rect& part) {
  const int right = part.x + part.width, bottom = part.y + part.height;
  const bool whole = part.x == 0 && part.y == 0 && right == pic.width && bottom == pic.height;
  // The palette first: every colour of the part gets its register.
  Palette palette;
  // Kept from one picture to the next: a whole picture's indexes are a new
  // 400 KB to fault in and clear at every frame of a fade otherwise.
  thread_local std::vector<std::uint8_t> index;
  index.resize(static_cast<std::size_t>(part.width) * part.height);
  for (int y = part.y; y < bottom; ++y)
    for (int x = part.x; x < right; ++x)
      index[static_cast<std::size_t>(y - part.y) * part.width + (x - part.x)] =
          static_cast<std::uint8_t>(palette.IndexOf(Pack(pic.At(x, y))));
  std::string out = Head(whole, right, bottom, palette);

  // A fade's pictures: the same dots in the same registers, only the
  // palette above new.
  thread_local SixelBands kept;
  if (const std::string* bands = kept.Find(index.data(), index.size(), part.x, part.y, part.width, part.height,
                                           palette.size)) {
    out += *bands;
    return out;
  }
  const std::size_t bandsStart = out.size();
  Bands(
      out, [&](int y) { return &index[static_cast<std::size_t>(y - part.y) * part.width]; }, part.x, part.y,
      part.width, bottom, palette.size);
  kept.Keep(index.data(), index.size(), part.x, part.y, part.width, part.height, palette.size, out.substr(bandsStart));
  return out;
}

bool EncodeSixelCard(const std::uint8_t* card, int cellWidth, int cellHeight, std::string& out) {
  const std::vector<int> inCellX = render::NearestSources(cellWidth, render::kCellWidth);
  const std::vector<int> inCellY = render::NearestSources(cellHeight, render::kCellHeight);
  if (!EveryDotShown(inCellX, render::kCellWidth) || !EveryDotShown(inCellY, render::kCellHeight)) return false;
  // Every dot of the card is in the scaled picture, its rows and columns in
  // the same order, some twice: the colours come first in the same order,
  // so the card's dots give the scaled picture's registers.
  Palette palette;
  thread_local std::vector<std::uint8_t> index;
  index.resize(static_cast<std::size_t>(render::kTextWidth) * render::kTextHeight);
  for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<std::uint8_t>(palette.IndexOf(Pack(card + i * 3)));
  const int width = render::kTextColumns * cellWidth, height = render::kTextRows * cellHeight;
  out = Head(true, width, height, palette);

  // A fade: the card's dots in the same registers, the bands those made.
  thread_local SixelBands kept;
  if (const std::string* bands = kept.Find(index.data(), index.size(), 0, 0, width, height, palette.size)) {
    out += *bands;
    return true;
  }
  // Each of the card's rows scaled once; the scaled picture's rows are
  // those, some twice.
  thread_local std::vector<std::uint8_t> rows;
  rows.resize(static_cast<std::size_t>(render::kTextHeight) * width);
  std::vector<int> column(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x) column[x] = (x / cellWidth) * render::kCellWidth + inCellX[x % cellWidth];
  for (int sy = 0; sy < render::kTextHeight; ++sy) {
    const std::uint8_t* from = &index[static_cast<std::size_t>(sy) * render::kTextWidth];
    std::uint8_t* to = &rows[static_cast<std::size_t>(sy) * width];
    for (int x = 0; x < width; ++x) to[x] = from[column[x]];
  }
  const std::size_t bandsStart = out.size();
  Bands(
      out,
      [&](int y) {
        const int sy = (y / cellHeight) * render::kCellHeight + inCellY[y % cellHeight];
        return &rows[static_cast<std::size_t>(sy) * width];
      },
      0, 0, width, height, palette.size);
  kept.Keep(index.data(), index.size(), 0, 0, width, height, palette.size, out.substr(bandsStart));
  return true;
}

std::string EncodeSixelAlone(const PixelImage& pic, const Rect& part) {
  PixelImage alone(part.width, part.height);
  for (int y = 0; y < part.height; ++y)
    std::copy_n(pic.At(part.x, part.y + y), static_cast<std::size_t>(part.width) * 3, alone.At(0, y));
  return EncodeSixel(alone, {0, 0, part.width, part.height});
}

}  // namespace terminal
