// The pack's files: the list, the round trips back into sources, the bytes the
// formats fix, and what Debian's console tools and ansilove read in them.
#include <cstdio>
#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "render/cp437.h"
#include "tools/art/tests/pack_fixture.h"

namespace art::test {
namespace {

using assetc::Bytes;

std::string Output(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (!p) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

TEST_F(PackTest, HoldsEveryScreenInThreeFormatsBothFontsTheMomentsAndTheDiz) {
  std::set<std::string> expected = {"FILE_ID.DIZ",
                                    "appgen/appgen.psf", "appgen/appgen.f16",
                                    "loader/loader.psf", "loader/loader.f16",
                                    "appgen/menu_items.xb", "appgen/artist_form_filled.xb",
                                    "appgen/distro_form_filled.xb", "loader/title_final_slogan.xb"};
  for (const char* s : {"artist_form", "artist_thanks", "menu", "title", "info", "distro_form", "distro_thanks"})
    for (const char* ext : {".xb", ".bin", ".ans"}) expected.insert(std::string("appgen/") + s + ext);
  for (const char* ext : {".xb", ".bin", ".ans"}) expected.insert(std::string("loader/title") + ext);
  std::set<std::string> got(written().begin(), written().end());
  EXPECT_EQ(got, expected);
  for (const auto& f : expected) EXPECT_TRUE(std::filesystem::is_regular_file(Path(f))) << f;
}

// Source, export, import: from each of the three formats, and from an XBin
// written compressed, the same screen bytes and a source that dumps the same
// as the screen's own; put in the screen's place in its program's manifest,
// that source passes every rule of the build.
TEST_F(PackTest, EveryScreenComesBackFromItsFilesAndPassesTheBuildsRules) {
  const std::filesystem::path imported = Path("imported");
  std::filesystem::create_directories(imported);
  for (const auto& s : catalogue().screens) {
    SCOPED_TRACE(s.source);
    const assetc::Screen source = assetc::ReadScreenFile(s.source);
    const std::string dump = assetc::DumpScreen(source, "the screen");
    const std::string base = s.program + "/" + Stem(s.source);
    const assetc::ArtInfo info{s.program, s.image, Stem(s.source) + ".screen", kDate, "IBM VGA", ""};
    const Bytes compressed = assetc::ExportScreen(source, assetc::ScreenFormat::xbin, {}, {}, info, true);
    ASSERT_EQ(compressed.at(10) & 0x04, 0x04);
    const std::pair<std::string, Bytes> files[] = {{base + ".xb", assetc::ReadBytes(Path(base + ".xb"))},
                                                   {base + ".bin", assetc::ReadBytes(Path(base + ".bin"))},
                                                   {base + ".ans", assetc::ReadBytes(Path(base + ".ans"))},
                                                   {base + "_compressed.xb", compressed}};
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(name);
      const assetc::Screen back = assetc::ImportScreen(bytes, name, *assetc::ScreenFormatOf(name));
      ASSERT_EQ(back, source);
      const std::string text = assetc::DumpScreen(back, "the screen");
      EXPECT_EQ(text, dump);
      const std::string file = (imported / (std::filesystem::path(name).filename().string() + ".screen")).string();
      assetc::WriteFileAtomically(file, text);
      assetc::Manifest m = assetc::ReadManifest(std::string(KAVREN_SOURCE_DIR) + "/" + s.program + "/assets/assets.list");
      int replaced = 0;
      for (auto& item : m.screens)
        if (item.name == s.image) item.path = file, ++replaced;
      ASSERT_EQ(replaced, 1);
      EXPECT_NO_THROW(assetc::Build(m));
    }
  }
}

// The rules the build holds its screens to are the ones that turned away an
// ANSI file whose blanks had lost their foreground: a form's field dots.
TEST_F(PackTest, TheBuildsRulesSeeABlanksForeground) {
  const auto screens = catalogue().screens;
  const auto form = std::find_if(screens.begin(), screens.end(),
                                 [](const CatalogueScreen& s) { return s.image == "artistFormScreen"; });
  ASSERT_NE(form, screens.end());
  assetc::Screen s = assetc::ReadScreenFile(form->source);
  int changed = 0;
  for (int n = 0; n < 1998; ++n)
    if (s[2 * n] == 32 && (s[2 * n + 1] & 15) != 7 && (s[2 * n + 1] >> 4) == 0) s[2 * n + 1] = 0x07, ++changed;
  ASSERT_GT(changed, 0);
  const std::string file = Path("lost_foreground.screen");
  assetc::WriteFileAtomically(file, assetc::DumpScreen(s, "blanks in 07"));
  assetc::Manifest m = assetc::ReadManifest(std::string(KAVREN_SOURCE_DIR) + "/appgen/assets/assets.list");
  for (auto& item : m.screens)
    if (item.name == "artistFormScreen") item.path = file;
  EXPECT_THROW(assetc::Build(m), assetc::Error);
}

// The moments are views: an import names the screen to import instead.
TEST_F(PackTest, TheMomentsAreRefusedAsViewsNamingTheirScreen) {
  const std::pair<const char*, const char*> views[] = {{"appgen/menu_items.xb", "menu.xb"},
                                                       {"appgen/artist_form_filled.xb", "artist_form.xb"},
                                                       {"appgen/distro_form_filled.xb", "distro_form.xb"},
                                                       {"loader/title_final_slogan.xb", "title.xb"}};
  for (auto [file, screen] : views) {
    std::string got = "(accepted)";
    try {
      assetc::ImportScreen(assetc::ReadBytes(Path(file)), file, assetc::ScreenFormat::xbin);
    } catch (const assetc::Error& e) {
      got = e.what();
    }
    EXPECT_EQ(got, std::string(file) + ": a view of a moment, not a source; its screen: " + screen);
  }
}

// Only what ANSI.SYS and BBS terminals know: SGR with reset, bright and the
// eight colours of foreground and background; no CR LF right after a full
// row, which DOS has wrapped already and xterm not yet.
TEST_F(PackTest, AnsiFilesUseOnlyBbsColourSequences) {
  for (const auto& s : catalogue().screens) {
    const std::string file = Path(s.program + "/" + Stem(s.source) + ".ans");
    SCOPED_TRACE(file);
    const assetc::SauceSplit split = assetc::SplitSauce(assetc::ReadBytes(file), file);
    const std::string text(split.data.begin(), split.data.end());
    int column = 0;
    bool wrapped = false;  // the last character filled a row
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\x1b') {
        const std::size_t end = text.find('m', i);
        ASSERT_NE(end, std::string::npos);
        ASSERT_EQ(text[i + 1], '[');
        std::istringstream params(text.substr(i + 2, end - i - 2));
        for (std::string p; std::getline(params, p, ';');) {
          ASSERT_FALSE(p.empty());
          const int v = std::stoi(p);
          EXPECT_TRUE(v == 0 || v == 1 || (v >= 30 && v <= 37) || (v >= 40 && v <= 47)) << v;
        }
        i = end;
      } else if (text[i] == '\r') {
        ASSERT_EQ(text[i + 1], '\n');
        EXPECT_FALSE(wrapped) << "CR LF after a full row, byte " << i;
        column = 0;
        ++i;
      } else {
        ASSERT_GE(static_cast<unsigned char>(text[i]), 32) << "byte " << i;
        wrapped = ++column == 80;
        if (wrapped) column = 0;
      }
    }
  }
}

TEST_F(PackTest, EveryFontComesBackFromPsfAndF16) {
  for (const auto& f : catalogue().fonts) {
    SCOPED_TRACE(f.source);
    const assetc::Font source = assetc::ReadFontFile(f.source);
    for (const char* ext : {".psf", ".f16"}) {
      const std::string file = Path(f.program + "/" + Stem(f.source) + ext);
      const Bytes bytes = assetc::ReadBytes(file);
      const assetc::Glyphs glyphs = assetc::ImportGlyphs(bytes, file);
      for (int c = 0; c < 256; ++c)
        for (int r = 0; r < 16; ++r) ASSERT_EQ(glyphs[16 * c + r], source[32 * c + r]) << ext << " glyph " << c;
      // The whole FontImage, rows 16-31 kept from the source.
      EXPECT_EQ(assetc::ParseFont(assetc::FontSource(glyphs, source, "imported"), "imported.font"), source) << ext;
      EXPECT_EQ(std::string(ext) == ".psf" ? assetc::WritePsf2(glyphs) : assetc::WriteF16(glyphs), bytes);
    }
  }
}

std::uint32_t Le32(const Bytes& d, std::size_t at) {
  return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

TEST_F(PackTest, XBinCarriesTheHeaderTheCardsColoursTheFontTheCellsAndSauce) {
  const Bytes d = assetc::ReadBytes(Path("appgen/artist_form.xb"));
  const std::size_t cells = 11u + 48 + 4096 + 4000;
  ASSERT_EQ(d.size(), cells + 1 + 5 + 2 * 64 + 128);
  const Bytes header = {'X', 'B', 'I', 'N', 0x1A, 80, 0, 25, 0, 16, 0x03};  // palette and font, no compression
  EXPECT_EQ(Bytes(d.begin(), d.begin() + 11), header);
  // The EGA colours through the power-on attribute palette: 6 is brown (14h),
  // 8-15 the bright ones (38h-3Fh), each channel 0, 15h, 2Ah or 3Fh.
  const int colours[16][3] = {{0, 0, 0},       {0, 0, 42},  {0, 42, 0},  {0, 42, 42},  {42, 0, 0},  {42, 0, 42},
                              {42, 21, 0},     {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                              {63, 21, 21},    {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  for (int i = 0; i < 16; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(d[11 + 3 * i + k], colours[i][k]) << "colour " << i;
  const assetc::Font font = assetc::ReadFontFile(std::string(KAVREN_SOURCE_DIR) + "/appgen/assets/appgen.font");
  for (int c : {65, 105, 176, 219})
    for (int r = 0; r < 16; ++r) EXPECT_EQ(d[59 + 16 * c + r], font[32 * c + r]) << "glyph " << c;
  const assetc::Screen s = assetc::ReadScreenFile(std::string(KAVREN_SOURCE_DIR) + "/appgen/assets/artist_form.screen");
  EXPECT_TRUE(std::equal(s.begin(), s.end(), d.begin() + 59 + 4096));
  // SAUCE for an XBin: data type 6, width and height, no flags and no font
  // name (the file carries its font).
  EXPECT_EQ(d[cells], 0x1A);
  const std::size_t r = d.size() - 128;
  EXPECT_EQ(std::string(d.begin() + r, d.begin() + r + 7), "SAUCE00");
  EXPECT_EQ(Le32(d, r + 90), cells);
  EXPECT_EQ(d[r + 94], 6);
  EXPECT_EQ(d[r + 95], 0);
  EXPECT_EQ(Bytes(d.begin() + r + 96, d.begin() + r + 104), (Bytes{80, 0, 25, 0, 0, 0, 0, 0}));
  EXPECT_EQ(d[r + 105], 0);
  EXPECT_EQ(Bytes(d.begin() + r + 106, d.end()), Bytes(22, 0));
}

TEST_F(PackTest, BinIsTheCellsThenEofCommentsAndSauce) {
  const Bytes d = assetc::ReadBytes(Path("appgen/menu.bin"));
  ASSERT_EQ(d.size(), 4000u + 1 + 5 + 2 * 64 + 128);
  EXPECT_EQ(d[4000], 0x1A);
  EXPECT_EQ(std::string(d.begin() + 4001, d.begin() + 4006), "COMNT");
  const std::size_t r = d.size() - 128;
  EXPECT_EQ(std::string(d.begin() + r, d.begin() + r + 7), "SAUCE00");
  EXPECT_EQ(Le32(d, r + 90), 4000u);  // file size without what SAUCE added
  EXPECT_EQ(d[r + 94], 5);            // data type: binary text
  EXPECT_EQ(d[r + 95], 40);           // file type: half the width
  EXPECT_EQ(d[r + 104], 2);           // comment lines
  EXPECT_EQ(d[r + 105], 0x0C);        // 9-pixel letters, DOS aspect, iCE off
  EXPECT_EQ(std::string(d.begin() + r + 106, d.begin() + r + 128), std::string("IBM VGA") + std::string(15, '\0'));
}

// Each field as ansilove's own SAUCE reader prints it. The font is the one
// the program shows the screen in: the group's own under its own name.
TEST_F(PackTest, AnsiloveReadsEverySauceRecord) {
  const std::map<std::string, std::string> fonts = {
      {"artistFormScreen", "KAVREN appgen"}, {"distroFormScreen", "KAVREN appgen"}};
  for (const auto& s : catalogue().screens)
    for (const char* ext : {".xb", ".bin", ".ans"}) {
      const std::string file = Path(s.program + "/" + Stem(s.source) + ext);
      SCOPED_TRACE(file);
      // Its text fields come with their padding; lines without it.
      std::string out;
      std::istringstream raw(Output(std::string(ANSILOVE) + " -s '" + file + "' 2>&1"));
      for (std::string line; std::getline(raw, line);) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
      }
      const std::string type = ext;
      const auto font = fonts.find(s.image);
      const std::string fontName = type == ".xb" ? "" : font == fonts.end() ? "IBM VGA" : font->second;
      for (std::string want : {"Id: SAUCE v00", "Author: Tallow", "Group: KAVREN", "Date: 19960612"})
        EXPECT_NE(out.find(want + "\n"), std::string::npos) << want << "\n" << out;
      EXPECT_NE(out.find("Title: " + s.program + " " + s.image + "\n"), std::string::npos) << out;
      if (type == ".xb") EXPECT_EQ(out.find("Flags:"), std::string::npos) << out;  // it prints none that are 0
      else EXPECT_NE(out.find("Flags: 0b00001100\n"), std::string::npos) << out;
      EXPECT_NE(out.find("Tinfos:" + (fontName.empty() ? "" : " " + fontName) + "\n"), std::string::npos) << out;
      EXPECT_NE(out.find(type == ".bin" ? "Datatype: 5\n" : type == ".xb" ? "Datatype: 6\n" : "Datatype: 1\n"),
                std::string::npos) << out;
      EXPECT_NE(out.find(type == ".bin" ? "Filetype: 40\n" : type == ".xb" ? "Filetype: 0\n" : "Filetype: 1\n"),
                std::string::npos) << out;
      if (type != ".bin") {
        EXPECT_NE(out.find("Tinfo1: 80\n"), std::string::npos) << out;
        EXPECT_NE(out.find("Tinfo2: 25\n"), std::string::npos) << out;
      }
      EXPECT_NE(out.find("Comments: KAVREN " + s.program + ", screen " + s.image + "\ndrawn from " +
                         std::filesystem::path(s.source).filename().string() + "\n"),
                std::string::npos)
          << out;
    }
  for (const char* view : {"appgen/menu_items.xb", "loader/title_final_slogan.xb"}) {
    const std::string out = Output(std::string(ANSILOVE) + " -s '" + Path(view) + "' 2>&1");
    EXPECT_NE(out.find("a view of a moment, not a source; its screen: "), std::string::npos) << out;
    EXPECT_NE(out.find("Datatype: 6"), std::string::npos) << out;
  }
}

// Debian's console tools read the Unicode table: each glyph stands for its
// code page 437 character, so setfont shows text in the right glyphs.
TEST_F(PackTest, PsfxtableReadsTheCodePageTable) {
  for (const char* font : {"appgen/appgen.psf", "loader/loader.psf"}) {
    const std::string table = folder() + "/table.txt";
    Output(std::string(PSFXTABLE) + " -i '" + Path(font) + "' -ot '" + table + "' 2>&1");
    std::ifstream in(table);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string t = ss.str();
    for (const char* line : {"0x001\tU+263a\n", "0x041\tU+0041\n", "0x07f\tU+2302\n", "0x0b0\tU+2591\n",
                             "0x0c4\tU+2500\n", "0x0db\tU+2588\n", "0x0e1\tU+00df U+03b2\n", "0x0ff\tU+00a0\n"})
      EXPECT_NE(t.find(line), std::string::npos) << font << ": " << line << t.substr(0, 300);
  }
}

TEST_F(PackTest, FileIdDizFitsAFileList) {
  const Bytes d = assetc::ReadBytes(Path("FILE_ID.DIZ"));
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < d.size(); ++i) {
    if (d[i] == '\r') {
      ASSERT_LT(i + 1, d.size());
      ASSERT_EQ(d[i + 1], '\n');
      lines.push_back(line);
      line.clear();
      ++i;
      continue;
    }
    ASSERT_GE(d[i], 32) << "byte " << i;
    line += static_cast<char>(d[i]);
  }
  EXPECT_TRUE(line.empty()) << "the last line ends in CR LF";
  EXPECT_GE(lines.size(), 1u);
  EXPECT_LE(lines.size(), 10u);
  for (const auto& l : lines) EXPECT_LE(l.size(), 45u) << l;
}

}  // namespace
}  // namespace art::test
