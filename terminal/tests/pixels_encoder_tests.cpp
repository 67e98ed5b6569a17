// The two picture encoders against small pictures, each decoded back here by
// a decoder of the test's own (sixel), or by zlib after the test's own base64
// decoding (kitty).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "render/text_mode.h"
#include "terminal/pixels/kitty_encoder.h"
#include "terminal/pixels/pixel_image.h"
#include "terminal/pixels/pixel_screen.h"
#include "terminal/pixels/sixel_encoder.h"
#include "tests/support/base64.h"
#include "tests/support/case_name.h"

namespace {

using terminal::PixelImage;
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

PixelImage Pattern(int w, int h, int colours, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<Colour> palette;
  for (int i = 0; i < colours; ++i)
    palette.push_back({static_cast<int>(rng() % 256), static_cast<int>(rng() % 256), static_cast<int>(rng() % 256)});
  PixelImage p(w, h);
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
  const PixelImage p = Pattern(c.width, c.height, c.colours, 7);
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
  PixelImage p(600, 12);  // black: two bands of one colour
  const std::string s = terminal::EncodeSixel(p, {0, 0, 600, 12});
  EXPECT_NE(s.find("!600~"), std::string::npos) << s;
  EXPECT_LT(s.size(), 60u) << s;
}

TEST(Sixel, MoreColoursThanRegistersKeepsToSixteen) {
  const PixelImage p = Pattern(40, 12, 24, 3);
  const SixelImage img = DecodeSixel(terminal::EncodeSixel(p, {0, 0, 40, 12}));
  EXPECT_LE(img.registers, 16);
  for (const auto& px : img.pixels) EXPECT_TRUE(px.has_value());
}

// The pictures of a fade: each colour of the first turned into another
// (two of them into one at the last step), encoded one after another as the
// host does, each just as a first encoding of it alone gives it.
TEST(Sixel, AFadesPicturesAreEncodedAsEachAloneWould) {
  const PixelImage first = Pattern(40, 12, 5, 3);
  auto faded = [&](int step, bool merge) {
    PixelImage p = first;
    for (std::size_t i = 0; i < p.rgb.size(); i += 3) {
      for (int k = 0; k < 3; ++k) p.rgb[i + k] = static_cast<std::uint8_t>(p.rgb[i + k] * (8 - step) / 8);
      if (merge && p.rgb[i] == p.rgb[i + 1] && p.rgb[i + 1] == p.rgb[i + 2]) p.rgb[i] = p.rgb[i + 1] = p.rgb[i + 2] = 0;
    }
    return p;
  };
  const std::vector<std::pair<PixelImage, terminal::Rect>> pictures = {
      {first, {0, 0, 40, 12}},         {faded(1, false), {0, 0, 40, 12}}, {faded(2, false), {0, 0, 40, 12}},
      {faded(2, false), {3, 0, 20, 12}}, {faded(3, true), {0, 0, 40, 12}},  {faded(3, false), {0, 0, 40, 12}},
  };
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    const std::string inTurn = terminal::EncodeSixel(pictures[i].first, pictures[i].second);
    std::string alone;
    std::thread([&] { alone = terminal::EncodeSixel(pictures[i].first, pictures[i].second); }).join();
    EXPECT_EQ(inTurn, alone) << "picture " << i;
  }
}

// The card's own pictures, a fade's one after another and one that differs
// from the last in a single dot, encoded from the card's dots: each just as
// a first encoding of the scaled picture alone gives it, at cells that show
// every dot; at smaller ones the scaled picture is needed.
TEST(Sixel, TheCardsPicturesFromItsOwnDotsAsTheScaledPictureAlone) {
  const PixelImage first = Pattern(render::kTextWidth, render::kTextHeight, 6, 11);
  auto faded = [&](int step) {
    PixelImage p = first;
    for (std::uint8_t& v : p.rgb) v = static_cast<std::uint8_t>(v * (8 - step) / 8);
    return p;
  };
  PixelImage oneDot = faded(2);
  oneDot.At(377, 211)[0] ^= 0x80;
  const std::vector<PixelImage> pictures = {first, faded(1), faded(2), oneDot, faded(2), faded(8)};
  for (const auto& [cellWidth, cellHeight] : std::vector<std::pair<int, int>>{{10, 20}, {20, 40}, {9, 16}}) {
    for (std::size_t i = 0; i < pictures.size(); ++i) {
      SCOPED_TRACE(std::to_string(cellWidth) + "x" + std::to_string(cellHeight) + ", picture " + std::to_string(i));
      std::string fromCard;
      ASSERT_TRUE(terminal::EncodeSixelCard(pictures[i].rgb.data(), cellWidth, cellHeight, fromCard));
      std::string alone;
      std::thread([&] {
        const PixelImage scaled = terminal::ScaleToCells(pictures[i].rgb.data(), cellWidth, cellHeight);
        alone = terminal::EncodeSixel(scaled, {0, 0, scaled.width, scaled.height});
      }).join();
      EXPECT_TRUE(fromCard == alone);
    }
  }
  for (const auto& [cellWidth, cellHeight] : std::vector<std::pair<int, int>>{{8, 16}, {9, 15}, {6, 12}}) {
    std::string out = "kept";
    EXPECT_FALSE(terminal::EncodeSixelCard(first.rgb.data(), cellWidth, cellHeight, out));
    EXPECT_EQ(out, "kept");
  }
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

std::vector<std::uint8_t> RawOf(const PixelImage& p, const Rect& r) {
  std::vector<std::uint8_t> raw;
  for (int y = r.y; y < r.y + r.height; ++y)
    for (int x = r.x; x < r.x + r.width; ++x)
      for (int k = 0; k < 3; ++k) raw.push_back(p.At(x, y)[k]);
  return raw;
}

PixelImage Noise(int w, int h) {
  std::mt19937 rng(11);
  PixelImage p(w, h);
  for (auto& b : p.rgb) b = static_cast<std::uint8_t>(rng());
  return p;
}

TEST(Kitty, WholeImageInChunksReplacedById) {
  for (const PixelImage& p : {Noise(120, 90), Pattern(720, 400, 5, 1), PixelImage(1, 1)}) {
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
    const PixelImage p = Noise(100, 60);
    const std::vector<Apc> edits = SplitApc(terminal::KittyPart(p, r));
    PixelImage canvas(100, 60);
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
  std::vector<std::uint8_t> rgb(render::kTextWidth * render::kTextHeight * 3);
  for (int y = 0; y < render::kTextHeight; ++y)
    for (int x = 0; x < render::kTextWidth; ++x) {
      std::uint8_t* p = &rgb[(static_cast<std::size_t>(y) * render::kTextWidth + x) * 3];
      p[0] = static_cast<std::uint8_t>(x / 9);        // column
      p[1] = static_cast<std::uint8_t>(y / 16);       // row
      p[2] = static_cast<std::uint8_t>((x % 9) * 16 + y % 16);  // dot within
    }
  return rgb;
}

TEST(Scale, CellsStayCellsDotsStayWhole) {
  const std::vector<std::uint8_t> src = Numbered();
  const PixelImage same = terminal::ScaleToCells(src.data(), 9, 16);
  EXPECT_EQ(same.rgb, src);
  const PixelImage twice = terminal::ScaleToCells(src.data(), 18, 32);
  ASSERT_EQ(twice.width, 1440);
  for (int y = 0; y < twice.height; y += 7)
    for (int x = 0; x < twice.width; x += 5)
      for (int k = 0; k < 3; ++k)
        ASSERT_EQ(twice.At(x, y)[k], src[((y / 2) * 720 + x / 2) * 3 + k]) << x << "," << y;
  // Odd sizes: every pixel of a cell comes from that cell, its first and
  // last pixels from the cell's first and last dots.
  for (const auto& [cw, ch] : {std::pair{10, 20}, std::pair{7, 13}, std::pair{12, 24}}) {
    const PixelImage p = terminal::ScaleToCells(src.data(), cw, ch);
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
  return std::vector<std::uint8_t>(static_cast<std::size_t>(render::kTextWidth) * render::kTextHeight * 3, shade);
}

void PaintCell(std::vector<std::uint8_t>& pic, int column, int row, std::uint8_t v) {
  for (int y = row * 16; y < row * 16 + 16; ++y)
    for (int x = column * 9; x < column * 9 + 9; ++x)
      for (int k = 0; k < 3; ++k) pic[(static_cast<std::size_t>(y) * render::kTextWidth + x) * 3 + k] = v;
}

// The CSI controls a picture's bytes start with (the cursor moved, the sixel
// mode), and the rest.
std::pair<std::string, std::string> Controls(const std::string& bytes) {
  std::size_t at = 0;
  while (bytes.compare(at, 2, "\x1b[") == 0) {
    at += 2;
    while (at < bytes.size() && !(bytes[at] >= 0x40 && bytes[at] <= 0x7E)) ++at;
    ++at;
  }
  return {bytes.substr(0, at), bytes.substr(at)};
}

std::vector<Apc> Sent(const std::string& bytes) { return SplitApc(Controls(bytes).second); }

// The cells painted, as the monitor's damage tells them.
std::vector<render::Rect> CellsOf(const std::vector<std::pair<int, int>>& cells) {
  std::vector<render::Rect> rects;
  for (const auto& [col, row] : cells) rects.push_back({col, row, 1, 1});
  return rects;
}
const std::vector<render::Rect> kEveryCell{{0, 0, render::kTextColumns, render::kTextRows}};

const terminal::TerminalTraits kKittyTraits = terminal::Recognise("kitty(0.26.5)", {});
const terminal::TerminalTraits kXtermTraits = terminal::Recognise("XTerm(379)", {});
const terminal::TerminalTraits kUnknown;

// kitty itself edits its image's frame in place; elsewhere (Konsole, which
// ignores frame edits) a part is an image of its own put at its cell.
TEST(PixelScreen, KittyPartsAsFrameEditsOrImagesOfTheirOwn) {
  for (const bool frames : {true, false}) {
    SCOPED_TRACE(frames ? "frame edits" : "images of their own");
    terminal::PixelScreen screen(terminal::Drawing::kKitty, 10, 20, frames ? kKittyTraits : kUnknown);
    std::vector<std::uint8_t> pic = Card(0);
    const std::string firstBytes = screen.Frame(pic, kEveryCell);
    EXPECT_EQ(Controls(firstBytes).first, "\x1b[H");
    std::vector<Apc> first = Sent(firstBytes);
    EXPECT_EQ(first.at(0).keys.at("a"), "T");
    EXPECT_EQ(first.at(0).keys.at("s"), "800");
    EXPECT_EQ(first.at(0).keys.at("v"), "500");
    const std::string picture = first.at(0).keys.at("i");
    EXPECT_EQ(screen.Frame(pic, {}), "");  // nothing changed, nothing sent

    struct Case {
      std::vector<std::pair<int, int>> cells;  // column, row from 0
      Rect sent;                               // in the terminal's pixels
      const char* cursor;                      // where a part of its own is put
    } cases[] = {
        {{{5, 3}}, {50, 60, 10, 20}, "\x1b[4;6H"},
        {{{0, 0}, {79, 24}}, {0, 0, 800, 500}, "\x1b[H"},  // corners: the bounding rectangle is the whole
        {{{10, 17}, {12, 17}, {11, 18}}, {100, 340, 30, 40}, "\x1b[18;11H"},
    };
    std::uint8_t v = 10;
    int z = 0;
    for (const Case& c : cases) {
      for (const auto& [col, row] : c.cells) PaintCell(pic, col, row, v);
      v += 10;
      const std::string bytes = screen.Frame(pic, CellsOf(c.cells));
      const std::vector<Apc> got = Sent(bytes);
      ASSERT_FALSE(got.empty());
      const auto& k = got[0].keys;
      if (c.sent == Rect{0, 0, 800, 500}) {
        EXPECT_EQ(k.at("a"), "T");
        EXPECT_EQ(k.at("i"), picture);
        z = 0;  // the parts before went with the picture they were over
        continue;
      }
      if (frames) {
        EXPECT_EQ(k.at("a"), "f");
        EXPECT_EQ(Rect(std::stoi(k.at("x")), std::stoi(k.at("y")), std::stoi(k.at("s")), std::stoi(k.at("v"))),
                  c.sent);
        continue;
      }
      EXPECT_EQ(Controls(bytes).first, c.cursor);
      EXPECT_EQ(k.at("a"), "T");
      EXPECT_NE(k.at("i"), picture);
      EXPECT_EQ(k.at("C"), "1") << "the cursor stays";
      EXPECT_GT(std::stoi(k.at("z")), z) << "above the picture and the parts before";
      z = std::stoi(k.at("z"));
      EXPECT_EQ(Rect(c.sent.x, c.sent.y, std::stoi(k.at("s")), std::stoi(k.at("v"))), c.sent);
      EXPECT_EQ(std::stoi(k.at("c")) * 10, c.sent.width);
      EXPECT_EQ(std::stoi(k.at("r")) * 20, c.sent.height);
    }
    // A fade step changes every cell: the whole picture.
    const std::vector<Apc> fade = Sent(screen.Frame(Card(40), kEveryCell));
    EXPECT_EQ(fade.at(0).keys.at("a"), "T");
    EXPECT_EQ(fade.at(0).keys.at("i"), picture);
    // After the terminal lost its picture the next frame is whole again.
    screen.Invalidate();
    EXPECT_EQ(Sent(screen.Frame(Card(40), CellsOf({{3, 3}}))).at(0).keys.at("a"), "T");
  }
}

// Parts of their own pile up in the terminal unless deleted: a typed line, a
// blinking cursor keep their number small, and the way out takes every one.
TEST(PixelScreen, KittyImagesOfTheirOwnStayFewAndAllGoOnTheWayOut) {
  terminal::PixelScreen screen(terminal::Drawing::kKitty, 9, 16, kUnknown);
  std::vector<std::uint8_t> pic = Card(0);
  std::map<std::string, int> alive;  // image id: parts
  int most = 0;
  auto take = [&](const std::string& bytes) {
    for (const Apc& a : Sent(bytes)) {
      if (!a.keys.count("a")) continue;  // a chunk after the first
      if (a.keys.at("a") == "T") ++alive[a.keys.at("i")];
      if (a.keys.at("a") == "d") alive.erase(a.keys.at("i"));
    }
    most = std::max(most, static_cast<int>(alive.size()));
  };
  take(screen.Frame(pic, kEveryCell));
  for (int i = 0; i < 300; ++i) {
    // The cursor's blink at one cell, then a letter typed after it.
    PaintCell(pic, 10 + i / 2 % 60, 5, static_cast<std::uint8_t>(100 + i % 2));
    take(screen.Frame(pic, CellsOf({{10 + i / 2 % 60, 5}})));
  }
  EXPECT_LE(most, terminal::kKittyPartIds + 1);
  take(screen.Leave());
  EXPECT_TRUE(alive.empty()) << alive.size() << " images left in the terminal";
}

// A sixel part is drawn at its cell with every pixel set: mlterm and Konsole
// paint a sixel's unset pixels with the background. One that would reach
// the terminal's last row (and scroll it, drawn at the cursor) is drawn from
// the top left where unset pixels are known to keep what is below (xterm),
// else the whole picture goes.
TEST(PixelScreen, SixelPartsAtTheirCellsWithEveryPixelSet) {
  struct Case {
    const char* name;
    terminal::TerminalTraits traits;
    int terminalRows;
    int column, row;
    const char* controls;
    Rect image;  // the sixel picture's size, and the pixels set (decoded, from its own top left)
  } cases[] = {
      {"inside, unknown terminal", kUnknown, 25, 5, 3, "\x1b[?80l\x1b[4;6H", {0, 0, 9, 16}},
      {"inside, xterm", kXtermTraits, 25, 5, 3, "\x1b[?80l\x1b[4;6H", {0, 0, 9, 16}},
      {"last row, unknown terminal: whole", kUnknown, 25, 5, 24, "\x1b[?80h", {0, 0, 720, 400}},
      {"last row, xterm: from the top left", kXtermTraits, 25, 5, 24, "\x1b[?80h", {45, 384, 9, 16}},
      {"last picture row, taller terminal", kUnknown, 26, 5, 24, "\x1b[?80l\x1b[25;6H", {0, 0, 9, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    terminal::PixelScreen screen(terminal::Drawing::kSixel, 9, 16, c.traits);
    screen.SetTerminalRows(c.terminalRows);
    std::vector<std::uint8_t> pic = Card(0);
    screen.Frame(pic, kEveryCell);
    PaintCell(pic, c.column, c.row, 255);
    const auto [controls, sixel] = Controls(screen.Frame(pic, CellsOf({{c.column, c.row}})));
    EXPECT_EQ(controls, c.controls);
    const SixelImage img = DecodeSixel(sixel);
    EXPECT_EQ(img.width, c.image.x + c.image.width);
    EXPECT_EQ(img.height, c.image.y + c.image.height);
    const bool whole = c.image.width == 720;
    const int cellX = whole ? c.column * 9 : c.image.x, cellY = whole ? c.row * 16 : c.image.y;
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const auto& px = img.pixels[static_cast<std::size_t>(y) * img.width + x];
        const bool set = x >= c.image.x && y >= c.image.y;
        ASSERT_EQ(px.has_value(), set) << x << "," << y;
        if (!set) continue;
        const bool lit = x >= cellX && x < cellX + 9 && y >= cellY && y < cellY + 16;
        ASSERT_EQ(px->r, lit ? 255 : 0) << x << "," << y;
      }
  }
}

TEST(PixelScreen, SixelPartsArePaintedOverNowAndThen) {
  terminal::PixelScreen screen(terminal::Drawing::kSixel, 9, 16);
  std::vector<std::uint8_t> pic = Card(0);
  screen.Frame(pic, kEveryCell);
  int wholes = 0;
  for (int i = 0; i < 200; ++i) {
    PaintCell(pic, i % 80, i / 80, static_cast<std::uint8_t>(100 + i % 2));
    const SixelImage img = DecodeSixel(Controls(screen.Frame(pic, CellsOf({{i % 80, i / 80}}))).second);
    if (img.width == 720 && img.height == 400) ++wholes;
    ASSERT_LE(screen.PartsSinceWhole(), 48);
  }
  EXPECT_GE(wholes, 3);
  EXPECT_LE(wholes, 5);
}

}  // namespace

namespace {

// The card's picture as a 4:3 monitor shows it in `w` x `h` dots, each dot
// the card's dot under its centre, on a canvas of `cw` x `ch` that is black
// beyond it.
PixelImage MonitorPicture(const std::vector<std::uint8_t>& card, int w, int h, int cw, int ch) {
  PixelImage out(cw, ch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int sx = static_cast<int>((x + 0.5) * 720.0 / w), sy = static_cast<int>((y + 0.5) * 400.0 / h);
      for (int k = 0; k < 3; ++k) out.At(x, y)[k] = card[(static_cast<std::size_t>(sy) * 720 + sx) * 3 + k];
    }
  return out;
}

// A terminal with fewer cells than 80x25 gets the picture scaled whole to
// the largest 4:3 its cells hold, from the top left; sixels keep off the
// last row. Every frame after it, replayed as kitty's frame edits onto the
// image, leaves the image that picture of the card as it is then.
TEST(PixelScreen, FewerCellsTakeTheWholePictureScaledTo43) {
  const struct Case {
    terminal::Drawing drawing;
    int cellWidth, cellHeight, columns, rows;
    int width, height;  // the picture, 4:3
    int canvasColumns, canvasRows;
  } cases[] = {
      {terminal::Drawing::kKitty, 10, 20, 80, 24, 640, 480, 64, 24},
      {terminal::Drawing::kKitty, 9, 18, 80, 24, 576, 432, 64, 24},
      {terminal::Drawing::kKitty, 10, 20, 40, 30, 400, 300, 40, 15},   // narrow: the width decides
      {terminal::Drawing::kKitty, 8, 16, 100, 10, 213, 160, 27, 10},
      {terminal::Drawing::kSixel, 10, 20, 80, 24, 613, 460, 62, 23},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows << " cells of " << c.cellWidth << "x"
                                    << c.cellHeight << (c.drawing == terminal::Drawing::kSixel ? " sixel" : ""));
    terminal::PixelScreen screen(c.drawing, c.cellWidth, c.cellHeight, kKittyTraits);
    screen.SetTerminalSize(c.columns, c.rows);
    EXPECT_TRUE(screen.Fitted());
    EXPECT_EQ(screen.PictureWidth(), c.width);
    EXPECT_EQ(screen.PictureHeight(), c.height);
    std::mt19937 rng(5);
    std::vector<std::uint8_t> pic(static_cast<std::size_t>(720) * 400 * 3);
    for (auto& b : pic) b = static_cast<std::uint8_t>(rng());
    const int cw = c.canvasColumns * c.cellWidth, ch = c.canvasRows * c.cellHeight;
    const std::string first = screen.Frame(pic, kEveryCell);
    if (c.drawing == terminal::Drawing::kSixel) {
      const SixelImage img = DecodeSixel(Controls(first).second);
      EXPECT_EQ(img.width, cw);
      EXPECT_EQ(img.height, ch);
      continue;
    }
    const std::vector<Apc> whole = Sent(first);
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(whole[0].keys.at("s"), std::to_string(cw));
    EXPECT_EQ(whole[0].keys.at("v"), std::to_string(ch));
    EXPECT_EQ(whole[0].keys.at("c"), std::to_string(c.canvasColumns));
    EXPECT_EQ(whole[0].keys.at("r"), std::to_string(c.canvasRows));
    PixelImage shown(cw, ch);
    shown.rgb = Payload(whole, shown.rgb.size());
    ASSERT_TRUE(shown.rgb == MonitorPicture(pic, c.width, c.height, cw, ch).rgb) << "the first picture";
    // Cells written one by one and a few at once, at the edges too.
    for (int step = 0; step < 60; ++step) {
      std::vector<std::pair<int, int>> cells;
      for (int n = 0; n <= step % 3; ++n)
        cells.push_back({step % 7 == 0 ? 79 : static_cast<int>(rng() % 80), step % 5 == 0 ? 24 : static_cast<int>(rng() % 25)});
      for (const auto& [col, row] : cells) PaintCell(pic, col, row, static_cast<std::uint8_t>(rng()));
      const std::vector<Apc> sent = Sent(screen.Frame(pic, CellsOf(cells)));
      ASSERT_FALSE(sent.empty());
      if (sent[0].keys.at("a") == "T") {  // most of a small picture: whole
        shown.rgb = Payload(sent, shown.rgb.size());
        ASSERT_TRUE(shown.rgb == MonitorPicture(pic, c.width, c.height, cw, ch).rgb) << "whole at step " << step;
        continue;
      }
      for (const Apc& a : sent) {
        ASSERT_EQ(a.keys.at("a"), "f");
        const Rect r{std::stoi(a.keys.at("x")), std::stoi(a.keys.at("y")), std::stoi(a.keys.at("s")),
                     std::stoi(a.keys.at("v"))};
        const std::vector<std::uint8_t> raw = Payload({a}, static_cast<std::size_t>(r.width) * r.height * 3);
        for (int y = 0; y < r.height; ++y)
          std::copy_n(&raw[static_cast<std::size_t>(y) * r.width * 3], r.width * 3, shown.At(r.x, r.y + y));
      }
      ASSERT_TRUE(shown.rgb == MonitorPicture(pic, c.width, c.height, cw, ch).rgb) << "after step " << step;
    }
  }
}

// 80x25 or more keeps the cells as the card's: one cell of the picture a
// cell of the terminal.
TEST(PixelScreen, EightyByTwentyFiveOrMoreKeepsTheCells) {
  for (const auto& [columns, rows] : {std::pair{80, 25}, std::pair{80, 26}, std::pair{132, 50}}) {
    terminal::PixelScreen screen(terminal::Drawing::kKitty, 10, 20, kKittyTraits);
    screen.SetTerminalSize(columns, rows);
    EXPECT_FALSE(screen.Fitted());
    const std::vector<Apc> whole = Sent(screen.Frame(Card(7), kEveryCell));
    ASSERT_FALSE(whole.empty());
    EXPECT_EQ(whole[0].keys.at("s"), "800");
    EXPECT_EQ(whole[0].keys.at("v"), "500");
    EXPECT_EQ(whole[0].keys.at("c"), "80");
    EXPECT_EQ(whole[0].keys.at("r"), "25");
  }
}

}  // namespace
