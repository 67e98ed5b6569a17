// The two picture encoders against small pictures, each decoded back here by
// a decoder of the test's own (sixel), or by zlib after the test's own base64
// decoding (kitty).
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "render/text_mode.h"
#include "terminal/pixels/kitty_encoder.h"
#include "terminal/pixels/picture.h"
#include "terminal/pixels/pixel_screen.h"
#include "terminal/pixels/sixel_encoder.h"
#include "tests/support/base64.h"
#include "tests/support/case_name.h"

namespace {

using terminal::Picture;
using terminal::Rect;

struct Colour {
  int r, g, b;
};

// A sixel image as a VT340 would paint it: colours in 8 bits from the
// registers' percent, nullopt where no sixel set the pixel.
struct SixelImage {
  int p2 = -1;
  int width = 0, height = 0;  // from the raster attributes
  int registers = 0;          // distinct registers defined
  std::vector<std::optional<Colour>> pixels;
};

int Number(const std::string& s, std::size_t& i) {
  int n = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') n = n * 10 + (s[i++] - '0');
  return n;
}

SixelImage DecodeSixel(const std::string& s) {
  SixelImage img;
  EXPECT_EQ(s.substr(0, 2), "\x1bP");
  EXPECT_EQ(s.substr(s.size() - 2), "\x1b\\");
  std::size_t i = 2;
  Number(s, i);
  EXPECT_EQ(s[i++], ';');
  img.p2 = Number(s, i);
  while (s[i] != 'q') ++i;
  ++i;
  std::map<int, Colour> regs;
  int current = 0, x = 0, band = 0;
  auto set = [&](int sixel, int count) {
    for (int k = 0; k < count; ++k, ++x)
      for (int bit = 0; bit < 6; ++bit) {
        if (!(sixel & (1 << bit))) continue;
        const int y = band * 6 + bit;
        EXPECT_LT(x, img.width);
        EXPECT_LT(y, img.height);
        if (x < img.width && y < img.height) img.pixels[static_cast<std::size_t>(y) * img.width + x] = regs.at(current);
      }
  };
  const std::size_t end = s.size() - 2;
  while (i < end) {
    const char c = s[i];
    if (c == '"') {
      ++i;
      Number(s, i), ++i, Number(s, i), ++i;
      img.width = Number(s, i);
      ++i;
      img.height = Number(s, i);
      img.pixels.assign(static_cast<std::size_t>(img.width) * img.height, std::nullopt);
    } else if (c == '#') {
      ++i;
      current = Number(s, i);
      if (s[i] == ';') {
        ++i;
        EXPECT_EQ(Number(s, i), 2);  // RGB
        ++i;
        const int r = Number(s, i);
        ++i;
        const int g = Number(s, i);
        ++i;
        const int b = Number(s, i);
        auto eight = [](int percent) { return (percent * 255 + 50) / 100; };
        regs[current] = {eight(r), eight(g), eight(b)};
      }
    } else if (c == '!') {
      ++i;
      const int n = Number(s, i);
      set(s[i++] - 63, n);
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else if (c >= 63 && c <= 126) {
      set(c - 63, 1);
      ++i;
    } else {
      ADD_FAILURE() << "unexpected byte " << int(c) << " at " << i;
      ++i;
    }
  }
  img.registers = static_cast<int>(regs.size());
  return img;
}

Picture Pattern(int w, int h, int colours, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<Colour> palette;
  for (int i = 0; i < colours; ++i)
    palette.push_back({static_cast<int>(rng() % 256), static_cast<int>(rng() % 256), static_cast<int>(rng() % 256)});
  Picture p(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Runs of one colour with changes now and then, as text on a screen.
      const Colour& c = palette[(x / 3 + y / 5 + (rng() % 7 == 0 ? 1 : 0)) % colours];
      std::uint8_t* px = p.At(x, y);
      px[0] = static_cast<std::uint8_t>(c.r);
      px[1] = static_cast<std::uint8_t>(c.g);
      px[2] = static_cast<std::uint8_t>(c.b);
    }
  return p;
}

struct SixelCase {
  const char* name;
  int width, height, colours;
  Rect part;
};

const SixelCase kSixelCases[] = {
    {"whole, height no multiple of six", 10, 13, 3, {0, 0, 10, 13}},
    {"whole, sixteen colours", 48, 12, 16, {0, 0, 48, 12}},
    {"part inside", 12, 14, 4, {3, 7, 4, 5}},
    {"part at the right and bottom edges", 20, 19, 5, {11, 12, 9, 7}},
    {"part of one band row", 30, 30, 2, {0, 6, 30, 1}},
};

// gtest prints a failing case by its name, not its bytes.
void PrintTo(const SixelCase& c, std::ostream* os) { *os << c.name; }

class SixelTable : public testing::TestWithParam<SixelCase> {};

TEST_P(SixelTable, DecodesBackToThePart) {
  const SixelCase& c = GetParam();
  const Picture p = Pattern(c.width, c.height, c.colours, 7);
  const SixelImage img = DecodeSixel(terminal::EncodeSixel(p, c.part));
  const bool whole = c.part == Rect{0, 0, c.width, c.height};
  EXPECT_EQ(img.p2, whole ? 0 : 1) << "a part must leave the pixels around it alone";
  EXPECT_EQ(img.width, c.part.x + c.part.width);
  EXPECT_EQ(img.height, c.part.y + c.part.height);
  EXPECT_LE(img.registers, 16);
  for (int y = 0; y < img.height; ++y)
    for (int x = 0; x < img.width; ++x) {
      const auto& got = img.pixels[static_cast<std::size_t>(y) * img.width + x];
      const bool inside = x >= c.part.x && y >= c.part.y;
      ASSERT_EQ(got.has_value(), inside) << x << "," << y;
      if (!inside) continue;
      const std::uint8_t* want = p.At(x, y);
      // Registers hold percent: 2.55 levels a step.
      EXPECT_NEAR(got->r, want[0], 2) << x << "," << y;
      EXPECT_NEAR(got->g, want[1], 2) << x << "," << y;
      EXPECT_NEAR(got->b, want[2], 2) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Sixel, SixelTable, testing::ValuesIn(kSixelCases), testsupport::CaseName{});

TEST(Sixel, RunsOfOneColourAreCounted) {
  Picture p(600, 12);  // black: two bands of one colour
  const std::string s = terminal::EncodeSixel(p, {0, 0, 600, 12});
  EXPECT_NE(s.find("!600~"), std::string::npos) << s;
  EXPECT_LT(s.size(), 60u) << s;
}

TEST(Sixel, MoreColoursThanRegistersKeepsToSixteen) {
  const Picture p = Pattern(40, 12, 24, 3);
  const SixelImage img = DecodeSixel(terminal::EncodeSixel(p, {0, 0, 40, 12}));
  EXPECT_LE(img.registers, 16);
  for (const auto& px : img.pixels) EXPECT_TRUE(px.has_value());
}

// ---- kitty ----

struct Apc {
  std::map<std::string, std::string> keys;
  std::string payload;
};

std::vector<Apc> SplitApc(const std::string& s) {
  std::vector<Apc> out;
  std::size_t i = 0;
  while (i < s.size()) {
    EXPECT_EQ(s.compare(i, 3, "\x1b_G"), 0) << "at " << i;
    const std::size_t end = s.find("\x1b\\", i);
    EXPECT_NE(end, std::string::npos);
    const std::string body = s.substr(i + 3, end - i - 3);
    const std::size_t semi = body.find(';');
    Apc a;
    const std::string keys = body.substr(0, semi);
    if (semi != std::string::npos) a.payload = body.substr(semi + 1);
    std::size_t k = 0;
    while (k < keys.size()) {
      std::size_t comma = keys.find(',', k);
      if (comma == std::string::npos) comma = keys.size();
      const std::string kv = keys.substr(k, comma - k);
      const std::size_t eq = kv.find('=');
      a.keys[kv.substr(0, eq)] = kv.substr(eq + 1);
      k = comma + 1;
    }
    out.push_back(a);
    i = end + 2;
  }
  return out;
}

std::vector<std::uint8_t> Inflate(const std::vector<std::uint8_t>& z, std::size_t size) {
  std::vector<std::uint8_t> out(size + 16);
  uLongf n = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &n, z.data(), static_cast<uLong>(z.size())), Z_OK);
  out.resize(n);
  return out;
}

// The transmission's chunks joined, checked for the chunking rules, and the
// pixels they carry.
std::vector<std::uint8_t> Payload(const std::vector<Apc>& chunks, std::size_t rawSize) {
  std::string b64;
  for (std::size_t k = 0; k < chunks.size(); ++k) {
    const bool last = k + 1 == chunks.size();
    EXPECT_EQ(chunks[k].keys.at("m"), last ? "0" : "1") << "chunk " << k;
    EXPECT_LE(chunks[k].payload.size(), terminal::kKittyChunk);
    if (!last) {
      EXPECT_EQ(chunks[k].payload.size() % 4, 0u) << "only the last chunk may end a base64 group";
    }
    if (k > 0) {
      EXPECT_EQ(chunks[k].keys.size(), 1u) << "later chunks carry only m";
    }
    b64 += chunks[k].payload;
  }
  std::vector<std::uint8_t> z;
  EXPECT_TRUE(testsupport::Unbase64(b64, z)) << "not base64";
  return Inflate(z, rawSize);
}

std::vector<std::uint8_t> RawOf(const Picture& p, const Rect& r) {
  std::vector<std::uint8_t> raw;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x)
      for (int k = 0; k < 3; ++k) raw.push_back(p.At(x, y)[k]);
  return raw;
}

Picture Noise(int w, int h) {
  std::mt19937 rng(11);
  Picture p(w, h);
  for (auto& b : p.rgb) b = static_cast<std::uint8_t>(rng());
  return p;
}

TEST(Kitty, WholeImageInChunksReplacedById) {
  for (const Picture& p : {Noise(120, 90), Pattern(720, 400, 5, 1), Picture(1, 1)}) {
    const std::vector<Apc> chunks = SplitApc(terminal::KittyImage(p, 80, 25));
    ASSERT_FALSE(chunks.empty());
    const auto& k = chunks[0].keys;
    EXPECT_EQ(k.at("a"), "T");
    EXPECT_EQ(k.at("f"), "24");
    EXPECT_EQ(k.at("o"), "z");
    EXPECT_EQ(k.at("q"), "2");
    EXPECT_EQ(k.at("C"), "1");
    EXPECT_EQ(k.at("i"), std::to_string(terminal::kKittyImageId));
    EXPECT_EQ(k.at("p"), "1");
    EXPECT_EQ(k.at("s"), std::to_string(p.width));
    EXPECT_EQ(k.at("v"), std::to_string(p.height));
    EXPECT_EQ(k.at("c"), "80");
    EXPECT_EQ(k.at("r"), "25");
    EXPECT_EQ(Payload(chunks, p.rgb.size()), p.rgb);
  }
  EXPECT_GT(SplitApc(terminal::KittyImage(Noise(120, 90), 80, 25)).size(), 5u);
}

TEST(Kitty, PartWrittenIntoTheFrameInStripsOfOneChunk) {
  // Noise does not compress: the part needs many chunks' worth of data.
  for (const Rect r : {Rect{17, 9, 41, 23}, Rect{0, 0, 100, 60}, Rect{99, 59, 1, 1}}) {
    const Picture p = Noise(100, 60);
    const std::vector<Apc> edits = SplitApc(terminal::KittyPart(p, r));
    Picture canvas(100, 60);
    std::vector<int> covered(100 * 60, 0);
    for (const Apc& e : edits) {
      const auto& k = e.keys;
      EXPECT_EQ(k.at("a"), "f");
      EXPECT_EQ(k.at("r"), "1");
      EXPECT_EQ(k.at("m"), "0") << "one chunk each";
      EXPECT_EQ(k.at("o"), "z");
      EXPECT_EQ(k.at("i"), std::to_string(terminal::kKittyImageId));
      const Rect strip{std::stoi(k.at("x")), std::stoi(k.at("y")), std::stoi(k.at("s")), std::stoi(k.at("v"))};
      const std::vector<std::uint8_t> raw = Payload({e}, static_cast<std::size_t>(strip.width) * strip.height * 3);
      ASSERT_EQ(raw.size(), static_cast<std::size_t>(strip.width) * strip.height * 3);
      for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < strip.width; ++x) {
          ++covered[(strip.y + y) * 100 + strip.x + x];
          for (int c = 0; c < 3; ++c) canvas.At(strip.x + x, strip.y + y)[c] = raw[(y * strip.width + x) * 3 + c];
        }
    }
    EXPECT_GT(edits.size(), r.width * r.height > 1000 ? 1u : 0u);
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 100; ++x) {
        const bool inside = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
        ASSERT_EQ(covered[y * 100 + x], inside ? 1 : 0) << x << "," << y;
      }
    EXPECT_EQ(RawOf(canvas, r), RawOf(p, r));
  }
}

TEST(Kitty, DeleteFreesTheImage) {
  const std::vector<Apc> d = SplitApc(terminal::KittyDelete());
  ASSERT_EQ(d.size(), 1u);
  EXPECT_EQ(d[0].keys.at("a"), "d");
  EXPECT_EQ(d[0].keys.at("d"), "I");  // capital: the data goes too, not just the placement
  EXPECT_EQ(d[0].keys.at("i"), std::to_string(terminal::kKittyImageId));
}

// ---- scaling ----

// Every dot of the card's picture a colour of its own place: cell, dot.
std::vector<std::uint8_t> Numbered() {
  std::vector<std::uint8_t> rgb(render::textWidth * render::textHeight * 3);
  for (int y = 0; y < render::textHeight; ++y)
    for (int x = 0; x < render::textWidth; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * render::textWidth + x) * 3];
      p[0] = static_cast<std::uint8_t>(x / 9);        // column
      p[1] = static_cast<std::uint8_t>(y / 16);       // row
      p[2] = static_cast<std::uint8_t>((x % 9) * 16 + y % 16);  // dot within
    }
  return rgb;
}

TEST(Scale, CellsStayCellsDotsStayWhole) {
  const std::vector<std::uint8_t> src = Numbered();
  const Picture same = terminal::ScaleToCells(src.data(), 9, 16);
  EXPECT_EQ(same.rgb, src);
  const Picture twice = terminal::ScaleToCells(src.data(), 18, 32);
  ASSERT_EQ(twice.width, 1440);
  for (int y = 0; y < twice.height; y += 7)
    for (int x = 0; x < twice.width; x += 5)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(twice.At(x, y)[k], src[((y / 2) * 720 + x / 2) * 3 + k]) << x << "," << y;
  // Odd sizes: every pixel of a cell comes from that cell, its first and
  // last pixels from the cell's first and last dots.
  for (const auto& [cw, ch] : {std::pair{10, 20}, std::pair{7, 13}, std::pair{12, 24}}) {
    const Picture p = terminal::ScaleToCells(src.data(), cw, ch);
    ASSERT_EQ(p.width, 80 * cw);
    ASSERT_EQ(p.height, 25 * ch);
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        ASSERT_EQ(p.At(x, y)[0], x / cw);
        ASSERT_EQ(p.At(x, y)[1], y / ch);
      }
    EXPECT_EQ(p.At(0, 0)[2], 0);
    EXPECT_EQ(p.At(cw - 1, ch - 1)[2], 8 * 16 + 15);
  }
}

// ---- the back-end: what goes out for what changed ----

std::vector<std::uint8_t> Card(std::uint8_t shade) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(render::textWidth) * render::textHeight * 3, shade);
}

void PaintCell(std::vector<std::uint8_t>& pic, int column, int row, std::uint8_t v) {
  for (int y = row * 16; y < row * 16 + 16; ++y)
    for (int x = column * 9; x < column * 9 + 9; ++x)
      for (int k = 0; k < 3; ++k) pic[(static_cast<std::size_t>(y) * render::textWidth + x) * 3 + k] = v;
}

// The cells painted, as the monitor's damage tells them.
std::vector<render::CellRect> CellsOf(const std::vector<std::pair<int, int>>& cells) {
  std::vector<render::CellRect> rects;
  for (const auto& [col, row] : cells) rects.push_back({col, row, 1, 1});
  return rects;
}
const std::vector<render::CellRect> kEveryCell{{0, 0, render::textColumns, render::textRows}};

// A whole picture is put at the top left: the cursor goes home first.
std::vector<Apc> Sent(const std::string& bytes) {
  if (bytes.rfind("\x1b[H", 0) == 0) return SplitApc(bytes.substr(3));
  return SplitApc(bytes);
}

TEST(PixelScreen, SendsTheChangedCellsOrTheWhole) {
  terminal::PixelScreen screen(terminal::Drawing::kKitty, 10, 20);
  std::vector<std::uint8_t> pic = Card(0);
  const std::string firstBytes = screen.Frame(pic, kEveryCell);
  EXPECT_EQ(firstBytes.substr(0, 3), "\x1b[H");
  std::vector<Apc> first = Sent(firstBytes);
  EXPECT_EQ(first.at(0).keys.at("a"), "T");
  EXPECT_EQ(first.at(0).keys.at("s"), "800");
  EXPECT_EQ(first.at(0).keys.at("v"), "500");
  EXPECT_EQ(screen.Frame(pic, {}), "");  // nothing changed, nothing sent

  struct Case {
    std::vector<std::pair<int, int>> cells;  // column, row from 0
    Rect sent;                               // in the terminal's pixels
  } cases[] = {
      {{{5, 3}}, {50, 60, 10, 20}},
      {{{0, 0}, {79, 24}}, {0, 0, 800, 500}},  // corners: the bounding rectangle is the whole
      {{{10, 17}, {12, 17}, {11, 18}}, {100, 340, 30, 40}},
  };
  std::uint8_t v = 10;
  for (const Case& c : cases) {
    for (const auto& [col, row] : c.cells) PaintCell(pic, col, row, v);
    v += 10;
    const std::vector<Apc> got = Sent(screen.Frame(pic, CellsOf(c.cells)));
    ASSERT_FALSE(got.empty());
    const auto& k = got[0].keys;
    if (c.sent == Rect{0, 0, 800, 500}) {
      EXPECT_EQ(k.at("a"), "T");
      continue;
    }
    EXPECT_EQ(k.at("a"), "f");
    EXPECT_EQ(Rect(std::stoi(k.at("x")), std::stoi(k.at("y")), std::stoi(k.at("s")), std::stoi(k.at("v"))), c.sent);
  }
  // A fade step changes every cell: the whole picture.
  const std::vector<Apc> fade = Sent(screen.Frame(Card(40), kEveryCell));
  EXPECT_EQ(fade.at(0).keys.at("a"), "T");
  // After the terminal lost its picture the next frame is whole again.
  screen.Invalidate();
  EXPECT_EQ(Sent(screen.Frame(Card(40), CellsOf({{3, 3}}))).at(0).keys.at("a"), "T");
}

TEST(PixelScreen, SixelPartsArePaintedOverNowAndThen) {
  terminal::PixelScreen screen(terminal::Drawing::kSixel, 9, 16);
  std::vector<std::uint8_t> pic = Card(0);
  screen.Frame(pic, kEveryCell);
  int wholes = 0;
  for (int i = 0; i < 200; ++i) {
    PaintCell(pic, i % 80, i / 80, static_cast<std::uint8_t>(100 + i % 2));
    const SixelImage img = DecodeSixel(screen.Frame(pic, CellsOf({{i % 80, i / 80}})));
    if (img.p2 == 0) ++wholes;
    ASSERT_LE(screen.PartsSinceWhole(), 48);
  }
  EXPECT_GE(wholes, 3);
  EXPECT_LE(wholes, 5);
}

}  // namespace
