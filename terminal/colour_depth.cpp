#include "terminal/colour_depth.h"

#include <array>

namespace terminal {
namespace {

// The xterm 256-colour cube's six levels per channel.
constexpr std::uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  // Weighted as the eye weighs the three: green most, blue least.
  return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

// The 16 colours a 16-colour terminal shows, worked out from the power-on
// palette and DAC once rather than twice for each candidate of each cell.
const std::array<Rgb, 16>& TextColours16() {
  static const std::array<Rgb, 16> colours = [] {
    std::array<Rgb, 16> c{};
    for (int i = 0; i < 16; ++i) c[i] = render::PowerOnTextColour(i);
    return c;
  }();
  return colours;
}

int NearestTextColourOf(Rgb c, int count) {
  const std::array<Rgb, 16>& colours = TextColours16();
  int best = 0;
  int bestDistance = Distance(c, colours[0]);
  for (int i = 1; i < count; ++i) {
    const int d = Distance(c, colours[i]);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

struct Cache16 {
  Rgb key;
  int count = 0;
  int index = -1;
};

// Each cell asks for its ink and its background at every frame, and a fade
// asks for the same few colours again and again: the last answers are kept.
int NearestTextColour(Rgb c, int count) {
  static thread_local std::array<Cache16, 64> cache;
  Cache16& slot = cache[(c.r * 7 + c.g * 3 + c.b + count) & 63];
  if (slot.index < 0 || slot.count != count || !(slot.key == c)) slot = {c, count, NearestTextColourOf(c, count)};
  return slot.index;
}

Rgb CubeColour(int index) {
  if (index >= 232) {
    const auto v = static_cast<std::uint8_t>(8 + 10 * (index - 232));
    return {v, v, v};
  }
  const int i = index - 16;
  return {kCubeLevels[i / 36], kCubeLevels[i / 6 % 6], kCubeLevels[i % 6]};
}

int Nearest256(Rgb c) {
  int best = 16;
  for (int i = 17; i < 256; ++i)
    if (Distance(c, CubeColour(i)) < Distance(c, CubeColour(best))) best = i;
  return best;
}

struct Cache256 {
  Rgb key;
  int index = -1;
};

// Fades give long runs of one colour; the last answers are kept.
int Nearest256Cached(Rgb c) {
  static thread_local std::array<Cache256, 64> cache;
  Cache256& slot = cache[(c.r * 7 + c.g * 3 + c.b) & 63];
  if (slot.index < 0 || !(slot.key == c)) slot = {c, Nearest256(c)};
  return slot.index;
}

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex(std::string& out, std::uint8_t v) {
  out += kHexDigits[v >> 4];
  out += kHexDigits[v & 15];
}

}  // namespace

Rgb ShownColour(ColourDepth depth, Rgb c, bool background) {
  switch (depth) {
    case ColourDepth::kTrueColour: return c;
    case ColourDepth::k256: return CubeColour(Nearest256Cached(c));
    case ColourDepth::k16: return render::PowerOnTextColour(NearestTextColour(c, background ? 8 : 16));
    case ColourDepth::kLinuxPalette: return {};  // the colour number says it all
    case ColourDepth::kMono: return c;
  }
  return c;
}

bool ShowableAsBackground(ColourDepth depth, Rgb c, std::uint8_t number) {
  switch (depth) {
    case ColourDepth::k16: return NearestTextColour(c, 16) < 8;
    case ColourDepth::kLinuxPalette: return number < 8;
    default: return true;
  }
}

void AppendColour(std::string& out, ColourDepth depth, Rgb c, std::uint8_t number, bool background) {
  switch (depth) {
    case ColourDepth::kTrueColour:
      out += background ? "48;2;" : "38;2;";
      out += std::to_string(c.r);
      out += ';';
      out += std::to_string(c.g);
      out += ';';
      out += std::to_string(c.b);
      return;
    case ColourDepth::k256:
      out += background ? "48;5;" : "38;5;";
      out += std::to_string(Nearest256Cached(c));
      return;
    case ColourDepth::k16:
      number = static_cast<std::uint8_t>(NearestTextColour(c, background ? 8 : 16));
      break;
    case ColourDepth::kLinuxPalette:
      break;
    case ColourDepth::kMono:
      return;  // no colours: bold and reverse video say what there is
  }
  const std::uint8_t ansi = AnsiOf(number);
  const int base = background ? 40 : (ansi & 8 ? 90 : 30);
  out += std::to_string(base + (ansi & 7));
}

std::string LinuxPaletteEntry(std::uint8_t ansi, Rgb c) {
  std::string s = "\x1b]P";
  s += kHexDigits[ansi & 15];
  AppendRgbHex(s, c);
  return s;
}

void AppendRgbHex(std::string& out, Rgb c) {
  AppendHex(out, c.r);
  AppendHex(out, c.g);
  AppendHex(out, c.b);
}

}  // namespace terminal
