// Debian's ansilove draws every file of the pack and the picture matches the
// project's own renderer of the same screen, pixel for pixel, cursor left
// out. BIN and ANSI carry no font, so ansilove draws them in its own; that
// font is read back from its drawing of a chart of all 256 codes, and the
// project's renderer draws the screen in it. XBin is drawn in the font and
// colours the file carries, in 8-dot cells (ansilove draws no 9th column there),
// its cells as they are and compressed.
#include <cstdlib>

#include "render/text_mode.h"
#include "render/vga_palette.h"
#include "tools/art/tests/pack_fixture.h"
#include "tools/art/tests/png_file.h"
#include "tools/pictures/moments.h"

namespace art::test {
namespace {

Rgb Ansilove(const std::string& file, const std::string& options) {
  const std::string png = file + ".png";
  const std::string command = std::string(ANSILOVE) + " -q " + options + " -o '" + png + "' '" + file + "' >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {};
  return ReadPng(png);
}

std::vector<std::uint8_t> Ours(const assetc::Screen& cells, const assetc::Font& font,
                               const std::uint8_t* attributePalette, const std::uint8_t* dac) {
  render::TextState st;
  st.cells = cells.data();
  st.font = font.data();
  st.attributePalette = attributePalette;
  st.dac = dac;
  return render::RenderRgb(st);
}

// The first differing pixel of the top `rows` scan lines, ours read in cells of
// `cellWidth` dots of which the first `dots` are compared; "" when none.
std::string Compare(const std::vector<std::uint8_t>& ours, const Rgb& theirs, int rows, int dots) {
  const int columns = theirs.width / dots;
  if (columns != 80) return "ansilove's picture is " + std::to_string(theirs.width) + " wide";
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < theirs.width; ++x) {
      const int ox = x / dots * render::kCellWidth + x % dots;
      const std::uint8_t* a = &ours[(static_cast<std::size_t>(y) * render::kTextWidth + ox) * 3];
      const std::uint8_t* b = &theirs.pixels[(static_cast<std::size_t>(y) * theirs.width + x) * 3];
      if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2])
        return "pixel " + std::to_string(x) + "," + std::to_string(y) + " (cell " + std::to_string(x / dots + 1) +
               "," + std::to_string(y / 16 + 1) + ")";
    }
  return "";
}

std::string BlackFrom(const std::vector<std::uint8_t>& ours, int row) {
  for (std::size_t i = static_cast<std::size_t>(row) * render::kTextWidth * 3; i < ours.size(); ++i)
    if (ours[i]) return "our picture is not black below scan line " + std::to_string(row);
  return "";
}

class AnsiloveTest : public PackTest {
 protected:
  // ansilove's own font: a BIN of codes 0-255 in white on black, every lit
  // dot of each cell's first 8 columns a dot of the glyph.
  static const assetc::Font& BuiltInFont() {
    static const assetc::Font font = [] {
      assetc::Bytes chart(4000);
      for (int n = 0; n < 2000; ++n) {
        chart[2 * n] = static_cast<std::uint8_t>(n < 256 ? n : 32);
        chart[2 * n + 1] = 0x0F;
      }
      const std::string file = Path("chart.bin");
      assetc::WriteFileAtomically(file, std::string(chart.begin(), chart.end()));
      const Rgb png = Ansilove(file, "-c 80");
      assetc::Font f{};
      if (png.width != 640) return f;
      for (int c = 0; c < 256; ++c)
        for (int r = 0; r < 16; ++r)
          for (int k = 0; k < 8; ++k) {
            const int x = (c % 80) * 8 + k, y = (c / 80) * 16 + r;
            if (png.pixels[(static_cast<std::size_t>(y) * png.width + x) * 3]) f[32 * c + r] |= 0x80 >> k;
          }
      return f;
    }();
    return font;
  }
};

TEST_F(AnsiloveTest, ItsBuiltInFontIsReadBack) {
  const assetc::Font& f = BuiltInFont();
  for (int r = 0; r < 16; ++r) EXPECT_EQ(f[32 * 219 + r], 0xFF) << "full block, row " << r;
  for (int r = 0; r < 16; ++r) EXPECT_EQ(f[32 * 32 + r], 0) << "blank, row " << r;
}

TEST_F(AnsiloveTest, BinAndAnsiDrawTheScreenAsTheCardDoes) {
  for (const auto& s : catalogue().screens) {
    const std::string base = Path(s.program + "/" + Stem(s.source));
    SCOPED_TRACE(base);
    const assetc::Screen cells = assetc::ReadScreenFile(s.source);
    const auto ours = Ours(cells, BuiltInFont(), render::kPowerOnAttributePalette, render::kPowerOnDac);
    // Its BIN reader takes the SAUCE comment block for cells: a row more below.
    const Rgb bin = Ansilove(base + ".bin", "-b 9 -c 80");
    ASSERT_GE(bin.height, 400);
    EXPECT_EQ(Compare(ours, bin, 400, 9), "") << "BIN";
    // An ANSI picture ends with the last row drawn on; below it ours is black.
    const Rgb ans = Ansilove(base + ".ans", "-b 9");
    ASSERT_GT(ans.height, 0);
    ASSERT_LE(ans.height, 400);
    EXPECT_EQ(Compare(ours, ans, ans.height, 9), "") << "ANSI";
    EXPECT_EQ(BlackFrom(ours, ans.height), "") << "ANSI";
  }
}

TEST_F(AnsiloveTest, XBinIsDrawnInItsOwnFontAndColours) {
  for (const auto& s : catalogue().screens) {
    const std::string file = Path(s.program + "/" + Stem(s.source) + ".xb");
    SCOPED_TRACE(file);
    const auto ours = Ours(assetc::ReadScreenFile(s.source), FontImageOf(catalogue(), s.font),
                           render::kPowerOnAttributePalette, render::kPowerOnDac);
    const Rgb xb = Ansilove(file, "");
    ASSERT_EQ(xb.height, 400);
    EXPECT_EQ(Compare(ours, xb, 400, 8), "");
    // The same screen with its cells compressed.
    const assetc::ArtInfo info{s.program, s.image, Stem(s.source) + ".screen", kDate, "", ""};
    const assetc::Bytes packed = assetc::ExportScreen(
        assetc::ReadScreenFile(s.source), assetc::ScreenFormat::xbin,
        assetc::CardColours(render::kPowerOnAttributePalette, render::kPowerOnDac), FontGlyphs(catalogue(), s.font),
        info, true);
    ASSERT_EQ(packed.at(10), 0x07);
    const std::string compressed = Path(s.program + "/" + Stem(s.source) + "_compressed.xb");
    assetc::WriteFileAtomically(compressed, std::string(packed.begin(), packed.end()));
    const Rgb cxb = Ansilove(compressed, "");
    ASSERT_EQ(cxb.height, 400);
    EXPECT_EQ(Compare(ours, cxb, 400, 8), "") << "compressed";
  }
}

TEST_F(AnsiloveTest, TheMomentsAreDrawnAsTheCardShowedThem) {
  std::vector<pictures::Picture> shots = pictures::AppgenPictures();
  for (auto& p : pictures::RunLoader().pictures) shots.push_back(std::move(p));
  const std::pair<const char*, const char*> moments[] = {
      {"appgen_menu", "appgen/menu_items.xb"},
      {"appgen_artist_form_done", "appgen/artist_form_filled.xb"},
      {"appgen_distro_form_done", "appgen/distro_form_filled.xb"},
      {"loader_final_flash", "loader/title_final_slogan.xb"}};
  for (auto [name, file] : moments) {
    SCOPED_TRACE(file);
    const pictures::Picture* p = nullptr;
    for (const auto& q : shots)
      if (q.name == name) p = &q;
    ASSERT_NE(p, nullptr);
    const Rgb xb = Ansilove(Path(file), "");
    ASSERT_EQ(xb.height, 400);
    EXPECT_EQ(Compare(monitor::Render(p->shot, false), xb, 400, 8), "");
  }
}

}  // namespace
}  // namespace art::test
