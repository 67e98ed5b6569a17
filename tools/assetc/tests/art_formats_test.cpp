// The bytes the format tables fix for SAUCE records and PSF2 fonts, and the
// refusal of every kind of bad file with a message naming it.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tools/assetc/art.h"

namespace {

using assetc::Bytes;

Bytes Of(const std::string& s) { return Bytes(s.begin(), s.end()); }
std::string Str(const Bytes& b, std::size_t at, std::size_t n) {
  return std::string(b.begin() + static_cast<std::ptrdiff_t>(at), b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

TEST(Sauce, RecordAndCommentsAtTheFileEnd) {
  assetc::Sauce s;
  s.title = "T";
  s.author = "Au";
  s.group = "Gr";
  s.date = "19961231";
  s.dataType = 1;
  s.fileType = 1;
  s.tInfo = {80, 25, 0x1234, 0};
  s.flags = 0x0C;
  s.tInfoS = "IBM VGA";
  s.comments = {"one", "two"};
  const Bytes f = assetc::WithSauce(Of("abc"), s);
  ASSERT_EQ(f.size(), 3u + 1 + 5 + 128 + 128);
  EXPECT_EQ(f[3], 0x1A);
  EXPECT_EQ(Str(f, 4, 5), "COMNT");
  EXPECT_EQ(Str(f, 9, 64), "one" + std::string(61, ' '));
  EXPECT_EQ(Str(f, 73, 64), "two" + std::string(61, ' '));
  const std::size_t r = 137;
  EXPECT_EQ(Str(f, r, 7), "SAUCE00");
  EXPECT_EQ(Str(f, r + 7, 35), "T" + std::string(34, ' '));
  EXPECT_EQ(Str(f, r + 42, 20), "Au" + std::string(18, ' '));
  EXPECT_EQ(Str(f, r + 62, 20), "Gr" + std::string(18, ' '));
  EXPECT_EQ(Str(f, r + 82, 8), "19961231");
  EXPECT_EQ(Str(f, r + 90, 4), std::string("\x03\0\0\0", 4));
  EXPECT_EQ(f[r + 94], 1);
  EXPECT_EQ(f[r + 95], 1);
  EXPECT_EQ(Str(f, r + 96, 8), std::string("\x50\0\x19\0\x34\x12\0\0", 8));
  EXPECT_EQ(f[r + 104], 2);
  EXPECT_EQ(f[r + 105], 0x0C);
  EXPECT_EQ(Str(f, r + 106, 22), "IBM VGA" + std::string(15, '\0'));

  const assetc::SauceSplit back = assetc::SplitSauce(f, "t.ans");
  EXPECT_EQ(back.data, Of("abc"));
  ASSERT_TRUE(back.record);
  EXPECT_EQ(back.record->title, "T");
  EXPECT_EQ(back.record->comments, (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(back.record->flags, 0x0C);
}

TEST(Sauce, FontNames) {
  EXPECT_EQ(assetc::SauceFontName("vga"), "IBM VGA");
  EXPECT_EQ(assetc::SauceFontName("appgen/assets/appgen.font"), "KAVREN appgen");
  EXPECT_EQ(assetc::SauceFontName("a_font_of_a_long_name.font"), "KAVREN a_font_of_a_lon");
}

std::uint32_t Le32(const Bytes& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

TEST(Psf2, HeaderGlyphsAndCodePageTable) {
  assetc::Glyphs g{};
  for (int i = 0; i < 4096; ++i) g[i] = static_cast<std::uint8_t>(i * 7);
  const Bytes d = assetc::WritePsf2(g);
  const std::uint32_t header[8] = {0x864AB572, 0, 32, 1, 256, 16, 16, 8};
  for (int k = 0; k < 8; ++k) EXPECT_EQ(Le32(d, 4 * k), header[k]) << "header word " << k;
  EXPECT_TRUE(std::equal(g.begin(), g.end(), d.begin() + 32));
  // The table: per glyph its characters in UTF-8, then FFh.
  std::vector<std::string> entries(1);
  for (std::size_t i = 32 + 4096; i < d.size(); ++i) {
    if (d[i] == 0xFF) entries.emplace_back();
    else entries.back() += static_cast<char>(d[i]);
  }
  ASSERT_EQ(entries.size(), 257u);
  EXPECT_EQ(entries[0], "");
  EXPECT_EQ(entries[1], "\u263A");
  EXPECT_EQ(entries['A'], "A");
  EXPECT_EQ(entries[0xB0], "\u2591");
  EXPECT_EQ(entries[0xDB], "\u2588");
  EXPECT_EQ(entries[0xE1], "\u00DF\u03B2");
  EXPECT_EQ(entries[0xFF], "\u00A0");
  // It reads back in the same order.
  EXPECT_EQ(assetc::ParsePsf(d, "x.psf", true), g);
}

// A PSF1 of 256 glyphs with a table that puts them in reverse code order:
// glyph g is the character of code 255 - g.
TEST(Psf1, GlyphsTakenInCodePageOrder) {
  Bytes d = {0x36, 0x04, 0x02, 16};  // mode 2: a Unicode table follows
  for (int g = 0; g < 256; ++g)
    for (int r = 0; r < 16; ++r) d.push_back(static_cast<std::uint8_t>(g == 255 || g == 223 || g == 0 ? 0 : g));
  const char16_t reversed[] = {u'\u00A0', u'\u25A0', u'\u00B2'};  // codes 255, 254, 253
  for (int g = 0; g < 256; ++g) {
    const char16_t u = g < 3 ? reversed[g] : static_cast<char16_t>(g == 223 ? 0x20 : g == 255 ? 0 : 0xE000 + g);
    d.insert(d.end(), {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8), 0xFF, 0xFF});
  }
  const assetc::Glyphs g = assetc::ImportGlyphs(d, "x.psf");
  EXPECT_EQ(g[16 * 254], 1);   // the black square is glyph 1
  EXPECT_EQ(g[16 * 253], 2);   // superscript two, glyph 2
  EXPECT_EQ(g[16 * 255], 0);   // the no-break space, glyph 0
  EXPECT_EQ(g[16 * 32], 0);    // the space, glyph 223
  EXPECT_EQ(g[16 * 65 + 5], 65);  // no entry for 'A': glyph 65 as it stands
}

Bytes Repeat(std::size_t n, std::uint8_t v) { return Bytes(n, v); }
Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes XbHeader(int w, int h, int fontHeight, int flags) {
  return {'X', 'B', 'I', 'N', 0x1A, static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
          static_cast<std::uint8_t>(h), 0, static_cast<std::uint8_t>(fontHeight), static_cast<std::uint8_t>(flags)};
}
// 2000 cells of blanks in 0F.
Bytes Cells() {
  Bytes b;
  for (int n = 0; n < 2000; ++n) b.insert(b.end(), {32, 0x0F});
  return b;
}
// `runs` runs of 64 blanks in 0F, both compressed.
Bytes BlankRuns(int runs) {
  Bytes b;
  for (int k = 0; k < runs; ++k) b.insert(b.end(), {0xFF, 32, 0x0F});
  return b;
}
assetc::Sauce ViewSauce() {
  assetc::Sauce s;
  s.date = "19960101";
  s.comments = {"KAVREN appgen, a moment", "a view of a moment, not a source; its screen: x.xb"};
  return s;
}
Bytes Psf1(int mode, int height, std::size_t glyphs) {
  return Cat({{0x36, 0x04, static_cast<std::uint8_t>(mode), static_cast<std::uint8_t>(height)},
              Repeat(glyphs * height, 0)});
}
Bytes Psf2(int glyphs, int height, int width) {
  Bytes h = {0x72, 0xB5, 0x4A, 0x86};
  for (int v : {0, 32, 0, glyphs, height * ((width + 7) / 8), height, width})
    for (int k = 0; k < 4; ++k) h.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
  return Cat({h, Repeat(static_cast<std::size_t>(glyphs) * height * ((width + 7) / 8), 0)});
}
// A PSF2 font of 256 glyphs of 8x16 whose header's 32-bit field at `at` says `value`.
Bytes Psf2With(int at, std::uint32_t value) {
  Bytes b = Psf2(256, 16, 8);
  for (int k = 0; k < 4; ++k) b[static_cast<std::size_t>(at + k)] = static_cast<std::uint8_t>(value >> (8 * k));
  return b;
}
assetc::Sauce BinSauce(int fileType) {
  assetc::Sauce s;
  s.date = "19960101";
  s.dataType = 5;
  s.fileType = static_cast<std::uint8_t>(fileType);
  return s;
}

struct Refusal {
  const char* file;
  Bytes bytes;
  const char* message;  // what the one-line refusal says after "file: "
};

TEST(ArtImport, BadFilesAreRefusedWithTheirNameAndTheFault) {
  Bytes withChar7 = Cells();
  withChar7[2 * 85] = 7;
  Bytes withBlink = Cells();
  withBlink[2 * 3 + 1] = 0x8F;
  Bytes lastCell = Cells();
  lastCell[2 * 1998] = 'x';
  const Bytes good = assetc::WithSauce(Cells(), BinSauce(40));
  const Refusal cases[] = {
      {"a.xb", Of("XBIM\x1A"), "not an XBin (no \"XBIN\" 1Ah header)"},
      {"a.xb", Of("XB"), "not an XBin (no \"XBIN\" 1Ah header)"},
      {"a.xb", Cat({XbHeader(80, 25, 16, 0x12), Repeat(8192, 0), Cells()}),
       "a 512-glyph XBin; only 256-glyph fonts can be taken"},
      // Compressed: a run of 64 blanks in 0F is C0h+63, 20h, 0Fh; 2000 cells are 31 of them and one of 16.
      {"a.xb", Cat({XbHeader(80, 25, 16, 0x04), Repeat(1, 0xFF), Of(" \x0F")}),
       "the compressed cells end at cell 64 of 2000"},
      {"a.xb", Cat({XbHeader(80, 25, 16, 0x04), BlankRuns(31), Of("\x3F")}),
       "a run of 64 cells from cell 1984 goes past the picture's 2000"},
      {"a.xb", Cat({XbHeader(80, 25, 16, 0x04), BlankRuns(31), Of("\x4F\x20")}),
       "the compressed cells end at cell 1984 of 2000"},
      {"a.xb", Cat({XbHeader(80, 25, 16, 0x04), BlankRuns(31), Of("\xCF \x0F"), Of("zz")}),
       "2 bytes after the picture"},
      {"a.xb", Cat({XbHeader(80, 25, 0, 0x02), Cells()}), "the font is 0 scan lines high; an XBin font has 1 to 32"},
      {"a.xb", Cat({XbHeader(80, 25, 33, 0x02), Repeat(256 * 33, 0), Cells()}),
       "the font is 33 scan lines high; an XBin font has 1 to 32"},
      {"a.xb", Cat({XbHeader(160, 25, 16, 0), Cells(), Cells()}), "the picture is 160x25 cells, needs 80x25"},
      {"a.xb", Cat({XbHeader(80, 50, 16, 0), Cells(), Cells()}), "the picture is 80x50 cells, needs 80x25"},
      {"a.xb", Cat({XbHeader(80, 25, 16, 0x03), Repeat(48, 0), Repeat(4096, 0), Repeat(3999, 32)}),
       "cut short, 8154 bytes of 8155"},
      {"a.xb", Cat({XbHeader(80, 25, 16, 0), Cells(), Of("junk")}), "4 bytes after the picture"},
      {"a.bin", Repeat(3998, 32), "wrong size, 3998 bytes; an 80x25 BIN is 4000 (a character and an attribute a cell)"},
      {"a.bin", assetc::WithSauce(Cat({Cells(), Cells()}), BinSauce(80)), "its SAUCE record says 160 columns, needs 80"},
      {"a.bin", Bytes(good.begin(), good.end() - 30), "SAUCE record cut short (98 of 128 bytes)"},
      {"a.bin", [&] { Bytes b = good; b[b.size() - 128 + 104] = 3; return b; }(),
       "SAUCE record names 3 comment lines, but no COMNT block of that size stands before it"},
      {"a.bin", withChar7, "col 6 row 2: character code 7 is below 32"},
      {"a.bin", withBlink, "col 4 row 1: attribute 8F sets bit 7 (blink, or a bright background in iCE colours); backgrounds are 0-7"},
      {"a.bin", lastCell, "col 79 row 25: cell 1998 must be a blank (32) in attribute 0F, found 'x' (120) in attribute 0F"},
      {"a.ans", Of("\x1b[5mx"), "col 1 row 1: attribute 87 sets bit 7 (blink, or a bright background in iCE colours); backgrounds are 0-7"},
      {"a.ans", Of(std::string(25 * 80 + 1, 'x')), "col 1 row 26: draws below row 25 (character 120)"},
      {"a.ans", Of(std::string(25 * 80, 'x') + "\x1b[12Cy"), "col 13 row 26: draws below row 25 (character 121)"},
      {"a.ans", Of("\x1b[25;79Hx"), "col 79 row 25: cell 1998 must be a blank (32) in attribute 0F, found 'x' (120) in attribute 07"},
      {"a.f16", Repeat(4095, 0), "wrong size, 4095 bytes; an F16 font is 4096 (256 glyphs of 16 bytes)"},
      {"a.f16", [] { Bytes b(4096, 0); b[16 * 32 + 3] = 0x18; return b; }(),
       "glyph 32 has dots; slots 0, 32 and 255 must be blank"},
      {"a.psf", Psf1(0x01, 16, 512), "need 256 glyphs of 8x16, found 512 of 8x16"},
      {"a.psf", Psf1(0x00, 14, 256), "need 256 glyphs of 8x16, found 256 of 8x14"},
      {"a.psf", Psf2(256, 16, 9), "need 256 glyphs of 8x16, found 256 of 9x16"},
      {"a.psf", Psf2(512, 16, 8), "need 256 glyphs of 8x16, found 512 of 8x16"},
      {"a.psf", [] { Bytes b = Psf2(256, 16, 8); b.pop_back(); return b; }(), "file is cut short"},
      // What the PSF2 header says of itself and of its glyphs, held to it.
      {"a.psf", Psf2With(8, 4), "the PSF2 header says it is 4 bytes long, less than its 32"},
      {"a.psf", Psf2With(8, 0xFFFFFFFF),
       "the PSF2 header says it is 4294967295 bytes long, past the end of the 4128-byte file"},
      {"a.psf", Psf2With(20, 20), "the PSF2 header gives glyphs of 8x16 20 bytes each; 8x16 is 16 bytes"},
      {"a.psf", Of("hello"), "not a PSF1 or PSF2 font"},
      {"a.fnt", Repeat(4096, 0), "not a font file this takes (.psf, .psf.gz, .f16 or the font of an .xb)"},
      {"a.bin", assetc::WithSauce(Cells(), ViewSauce()), "a view of a moment, not a source; its screen: x.xb"},
      {"a.xb", assetc::WithSauce(Cat({XbHeader(80, 25, 16, 0), Cells()}), ViewSauce()),
       "a view of a moment, not a source; its screen: x.xb"},
  };
  for (const auto& c : cases) {
    const std::string ext = std::filesystem::path(c.file).extension().string();
    std::string got = "(accepted)";
    try {
      if (auto format = assetc::ScreenFormatOf(c.file)) assetc::ImportScreen(c.bytes, c.file, *format);
      else assetc::ImportGlyphs(c.bytes, c.file);
    } catch (const assetc::Error& e) {
      got = e.what();
    }
    EXPECT_EQ(got, std::string(c.file) + ": " + c.message);
  }
}

// A screen of many characters and attributes that meets the rules.
assetc::Screen Varied() {
  assetc::Screen s;
  for (int n = 0; n < 2000; ++n) {
    const bool plain = (n / 80) % 3 == 0 || n % 7 < 3;  // runs of one cell repeated, and mixed ones
    s[2 * n] = static_cast<std::uint8_t>(plain ? 0xB1 : 32 + (n * 11) % 224);
    s[2 * n + 1] = static_cast<std::uint8_t>(plain ? 0x4E : (n * 5) % 128);
  }
  for (int n : {1998, 1999}) s[2 * n] = 32, s[2 * n + 1] = 0x0F;
  return s;
}
Bytes Flat(const assetc::Screen& s) { return Bytes(s.begin(), s.end()); }

// The format's runs written the plainest way, independent of the tool's
// writer: over the whole picture, not row by row, each run as long as the
// cells allow, the kind chosen by what the run's cells share.
Bytes TestCompress(const assetc::Screen& s) {
  Bytes out;
  for (int n = 0; n < 2000;) {
    int len = 1;
    auto same = [&](int off) {
      bool c = true, a = true;
      for (int k = 1; k < len; ++k) {
        c = c && s[2 * (n + k)] == s[2 * n];
        a = a && s[2 * (n + k) + 1] == s[2 * n + 1];
      }
      return off == 0 ? c : a;
    };
    // Grow while the cells keep one character or one attribute; else one cell.
    while (len < 64 && n + len < 2000 &&
           (s[2 * (n + len)] == s[2 * n] || s[2 * (n + len) + 1] == s[2 * n + 1])) {
      ++len;
      if (!same(0) && !same(1)) {
        --len;
        break;
      }
    }
    const bool c = same(0), a = same(1);
    const int kind = len == 1 ? 0 : (c && a) ? 3 : c ? 1 : 2;
    out.push_back(static_cast<std::uint8_t>(kind << 6 | (len - 1)));
    if (kind == 1 || kind == 3) out.push_back(s[2 * n]);
    if (kind == 2 || kind == 3) out.push_back(s[2 * n + 1]);
    for (int k = 0; k < len; ++k) {
      if (kind == 0 || kind == 2) out.push_back(s[2 * (n + k)]);
      if (kind == 0 || kind == 1) out.push_back(s[2 * (n + k) + 1]);
    }
    n += len;
  }
  return out;
}

TEST(XBin, CompressedCellsOfAnyWriterComeIn) {
  const assetc::Screen s = Varied();
  const Bytes runs = TestCompress(s);
  int kinds[4] = {};
  for (std::size_t i = 0; i < runs.size();) {  // the runs of each kind the fixture holds
    const int kind = runs[i] >> 6, len = (runs[i] & 63) + 1;
    ++kinds[kind];
    i += 1 + (kind == 3 ? 2 : kind == 0 ? 2 * len : 1 + len);
  }
  for (int k = 0; k < 4; ++k) EXPECT_GT(kinds[k], 0) << "runs of kind " << k;
  const Bytes file = Cat({XbHeader(80, 25, 16, 0x07), Repeat(48, 0), Repeat(4096, 0), runs});
  EXPECT_EQ(Flat(assetc::ImportScreen(file, "c.xb", assetc::ScreenFormat::xbin)), Flat(s));
}

TEST(XBin, CompressedOnlyWhenAskedEachRowInItsShortestRuns) {
  assetc::Screen blank;
  for (int n = 0; n < 2000; ++n) blank[2 * n] = 32, blank[2 * n + 1] = 0x0F;
  const Bytes plain = assetc::WriteXBin(blank, {}, {});
  ASSERT_EQ(plain.size(), 11u + 48 + 4096 + 4000);
  EXPECT_EQ(plain[10], 0x03);
  const Bytes packed = assetc::WriteXBin(blank, {}, {}, true);
  EXPECT_EQ(packed[10], 0x07);
  // A row of 80 blanks in 0F: 64 of them in one run, then 16, both kinds 11.
  Bytes rows;
  for (int r = 0; r < 25; ++r) rows.insert(rows.end(), {0xFF, 32, 0x0F, 0xCF, 32, 0x0F});
  EXPECT_EQ(Bytes(packed.begin() + 11 + 48 + 4096, packed.end()), rows);

  // "ab" then 78 blanks in 07: two cells as they are are 5 bytes, as one
  // attribute run 4 (80h+1, 07, 'a', 'b'); the blanks 64 and 14 of kind 11.
  assetc::Screen row = blank;
  for (int c = 0; c < 80; ++c) row[2 * c + 1] = 0x07;
  row[0] = 'a';
  row[2] = 'b';
  const Bytes first = assetc::WriteXBin(row, {}, {}, true);
  const Bytes expect = {0x81, 0x07, 'a', 'b', 0xFF, 32, 0x07, 0xCD, 32, 0x07};
  EXPECT_EQ(Bytes(first.begin() + 11 + 48 + 4096, first.begin() + 11 + 48 + 4096 + 10), expect);

  const assetc::Screen s = Varied();
  const Bytes varied = assetc::WriteXBin(s, {}, {}, true);
  EXPECT_LT(varied.size(), 11u + 48 + 4096 + 4000);
  EXPECT_EQ(Flat(assetc::ImportScreen(varied, "v.xb", assetc::ScreenFormat::xbin)), Flat(s));
}

std::string FontRefusal(const Bytes& file, const std::string& name) {
  try {
    assetc::ImportGlyphs(file, name);
  } catch (const assetc::Error& e) {
    return e.what();
  }
  return "(accepted)";
}

// The cells of an XBin come in whatever font it carries; only a font of 256
// glyphs of 8x16 comes in as a font.
TEST(XBin, ItsFontIsTakenOnlyAs256GlyphsOf8x16) {
  const Bytes font14 = Cat({XbHeader(80, 25, 14, 0x02), Repeat(256 * 14, 0x18), Cells()});
  EXPECT_EQ(assetc::ImportScreen(font14, "f.xb", assetc::ScreenFormat::xbin)[1], 0x0F);
  EXPECT_EQ(FontRefusal(font14, "f.xb"), "f.xb: its font is 8x14; a font comes in as 256 glyphs of 8x16");
  EXPECT_EQ(FontRefusal(Cat({XbHeader(80, 25, 16, 0x01), Repeat(48, 0), Cells()}), "n.xb"),
            "n.xb: carries no font");
  Bytes glyphs = Repeat(4096, 0);
  glyphs[16 * 'A' + 3] = 0x3C;
  const Bytes font16 = Cat({XbHeader(80, 25, 16, 0x03), Repeat(48, 0), glyphs, Cells()});
  const assetc::Glyphs g = assetc::ImportGlyphs(font16, "g.xb");
  EXPECT_EQ(Bytes(g.begin(), g.end()), glyphs);
}

// A gzip-compressed PSF comes in as `assetc psf` takes it; here unpacked by
// Debian's gzip for the expected glyphs.
TEST(ArtImport, ACompressedConsoleFontComesIn) {
  const std::string font = KAVREN_CONSOLE_FONT;
  const Bytes packed = assetc::ReadBytes(font);
  ASSERT_EQ(packed.at(0), 0x1F);
  Bytes unpacked;
  FILE* p = ::popen(("gzip -dc '" + font + "'").c_str(), "r");
  ASSERT_NE(p, nullptr);
  for (int c; (c = std::fgetc(p)) != EOF;) unpacked.push_back(static_cast<std::uint8_t>(c));
  ASSERT_EQ(::pclose(p), 0);
  const assetc::Glyphs expected = assetc::ParsePsf(unpacked, "plain.psf", true);
  EXPECT_EQ(assetc::ImportGlyphs(packed, "default8x16.psf.gz"), expected);
  EXPECT_EQ(assetc::ImportGlyphs(packed, "default8x16.psf"), expected);
  Bytes cut(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packed.size() / 2));
  EXPECT_EQ(FontRefusal(cut, "cut.psf.gz"), "cut.psf.gz: damaged gzip data (cut short)");
}

// A refused import leaves the file it would have written as it was.
TEST(ArtImport, AWriteReplacesTheFileWhole) {
  const std::string dir = ::testing::TempDir() + "/art_write";
  std::filesystem::create_directories(dir);
  const std::string path = dir + "/x.screen";
  assetc::WriteFileAtomically(path, "first");
  assetc::WriteFileAtomically(path, "second");
  EXPECT_EQ(assetc::ReadFile(path), "second");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
  EXPECT_THROW(assetc::WriteFileAtomically(dir + "/no/such/folder/x", "x"), assetc::Error);
  std::filesystem::remove_all(dir);
}

}  // namespace
