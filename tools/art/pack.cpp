// The pack's files, each named after the screen or font source it comes from.
#include <filesystem>
#include <fstream>

#include "render/vga_palette.h"
#include "tools/art/pack.h"
#include "tools/pictures/moments.h"

namespace art {

namespace {
namespace fs = std::filesystem;
using assetc::Bytes;

// The moments of a run worth keeping: the picture each is taken from, the
// name it goes out as, what it shows and the screen file it is a view of.
struct Moment {
  const char* program;
  const char* picture;
  // Bare file names here and in `viewOf`: WriteMoments puts the `program` folder in front of this
  // one, while `viewOf` goes into the art info as it stands and is not checked against the screens
  // written.
  const char* file;
  const char* shows;
  const char* viewOf;
  const char* font;  // the catalogue font it is shown in
};
// A row needs a picture name that matches exactly and a font SauceFontOf knows, or WriteMoments
// throws. The first row becomes appgen/menu_items.xb.
constexpr Moment kMoments[] = {
    {"appgen", "appgen_menu", "menu_items.xb", "the menu with its items", "menu.xb", "vga"},
    {"appgen", "appgen_artist_form_done", "artist_form_filled.xb", "the artist form filled in",
     "artist_form.xb", "appgenFont"},
    {"appgen", "appgen_distro_form_done", "distro_form_filled.xb", "the distro form filled in",
     "distro_form.xb", "appgenFont"},
    {"loader", "loader_final_flash", "title_final_slogan.xb", "the title, last slogan", "title.xb",
     "loaderFont"},
};

// `rel` joins `written` last, so a file whose writing throws is not listed. For a bare name such
// as FILE_ID.DIZ the folder made is `out` itself.
void Write(const fs::path& out, const std::string& rel, const Bytes& b, std::vector<std::string>& written) {
  fs::create_directories((out / rel).parent_path());
  assetc::WriteFileAtomically((out / rel).string(), std::string(b.begin(), b.end()));
  written.push_back(rel);
}

// Cells, glyphs and colours all come from the snapshot, so a moment keeps the palette it had on
// screen; `m.font` only supplies the font name in the art info.
void WriteMoments(const Catalogue& catalogue, const fs::path& out, const std::string& date,
                  std::vector<std::string>& written) {
  std::vector<pictures::Picture> shots = pictures::AppgenPictures();
  // Both programs' pictures share one list and are looked up by name alone, so a name must be
  // unique across the two.
  for (auto& p : pictures::RunLoader().pictures) shots.push_back(std::move(p));
  for (const Moment& m : kMoments) {
    const pictures::Picture* found = nullptr;
    // `found` points into `shots`, which must not grow from here on. The loop runs to the end, so
    // of two equal names the later wins.
    for (const auto& p : shots)
      if (p.name == m.picture) found = &p;
    if (!found) throw assetc::Error(std::string("the run shows no moment ") + m.picture);
    const monitor::Snapshot& s = found->shot;
    assetc::Screen cells;
    std::copy(s.cells.begin(), s.cells.end(), cells.begin());
    assetc::Font font;
    std::copy(s.font.begin(), s.font.end(), font.begin());
    assetc::ArtInfo info{m.program, m.shows, "", date, SauceFontOf(catalogue, m.font), m.viewOf};
    Write(out, std::string(m.program) + "/" + m.file,
          assetc::ExportScreen(cells, assetc::ScreenFormat::xbin,
                               assetc::CardColours(s.attributePalette.data(), s.dac.data()),
                               assetc::ShownRows(font), info),
          written);
  }
}
}  // namespace

std::string FileIdDiz() {
  // At most 10 lines of at most 45 characters: what BBS file lists show.
  const char* const lines[] = {
      "\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC\xDC",
      "  KAVREN \xFA art of appgen 1.1 and the loader",
      "  of THE BRASS LANTERN",
      "",
      "  every screen as XBin, BIN and ANSi with",
      "  SAUCE, the screens at their moments as",
      "  XBin, both fonts as PSF2 and F16",
      "\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDF",
  };
  std::string text;
  // The last line gets its CR LF too, and the empty one becomes a bare CR LF.
  for (const char* l : lines) text += std::string(l) + "\r\n";
  return text;
}

std::vector<std::string> WritePack(const std::string& root, const std::string& outDir,
                                   const std::string& date) {
  const fs::path out(outDir);
  const Catalogue catalogue = ReadCatalogue(root);
  std::vector<std::string> written;
  // Worked out once, since the catalogue's screens all go out in the power-on colours.
  const assetc::Colours colours =
      assetc::CardColours(render::kPowerOnAttributePalette, render::kPowerOnDac);
  for (const auto& s : catalogue.screens) {
    const assetc::Screen screen = assetc::ReadScreenFile(s.source);
    const assetc::Glyphs glyphs = FontGlyphs(catalogue, s.font);
    // menu.screen gives menu.xb, menu.bin and menu.ans; two sources of one program with the same
    // stem would overwrite each other.
    const std::string stem = fs::path(s.source).stem().string();
    const assetc::ArtInfo info{s.program, s.image, fs::path(s.source).filename().string(), date,
                               SauceFontOf(catalogue, s.font), ""};
    // The first entry spells out std::pair because the list's element type is deduced from it; the
    // bare braces then convert to that type.
    for (auto [format, ext] : {std::pair{assetc::ScreenFormat::xbin, ".xb"},
                               {assetc::ScreenFormat::bin, ".bin"},
                               {assetc::ScreenFormat::ansi, ".ans"}})
      Write(out, s.program + "/" + stem + ext, assetc::ExportScreen(screen, format, colours, glyphs, info),
            written);
  }
  for (const auto& f : catalogue.fonts) {
    const assetc::Glyphs glyphs = assetc::ShownRows(assetc::ReadFontFile(f.source));
    const std::string stem = fs::path(f.source).stem().string();
    Write(out, f.program + "/" + stem + ".psf", assetc::WritePsf2(glyphs), written);
    Write(out, f.program + "/" + stem + ".f16", assetc::WriteF16(glyphs), written);
  }
  // Comes after the screens and fonts, so a moment that is not found leaves those on disk and no
  // FILE_ID.DIZ written by this run.
  WriteMoments(catalogue, out, date, written);
  const std::string diz = FileIdDiz();
  Write(out, "FILE_ID.DIZ", Bytes(diz.begin(), diz.end()), written);
  return written;
}

}  // namespace art
