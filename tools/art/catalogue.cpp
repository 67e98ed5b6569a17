// Which font each screen of the catalogue is shown in. The loader's title
// fades in with the card's own font before its bold one comes in; the bold
// one is in the moment taken from the end of its run.
#include <filesystem>
#include <map>

#include "machine/rom_font.h"
#include "tools/art/pack.h"

namespace art {

namespace {
const std::map<std::string, std::string> kShownIn = {
    {"artistFormScreen", "appgenFont"}, {"artistThanksScreen", "vga"}, {"menuScreen", "vga"},
    {"titleScreen", "vga"},             {"infoScreen", "vga"},         {"distroFormScreen", "appgenFont"},
    {"distroThanksScreen", "vga"},      {"loaderTitleScreen", "vga"},
};
}  // namespace

Catalogue ReadCatalogue(const std::string& root) {
  Catalogue c;
  for (const char* program : {"appgen", "loader"}) {
    const auto path = std::filesystem::path(root) / program / "assets" / "assets.list";
    const assetc::Manifest m = assetc::ReadManifest(path.string());
    for (const auto& s : m.screens) {
      auto font = kShownIn.find(s.name);
      if (font == kShownIn.end())
        throw assetc::Error(m.path + ": screen " + s.name + " is not known to the art pack (which font shows it?)");
      c.screens.push_back({program, s.name, s.path, font->second});
    }
    for (const auto& f : m.fonts) c.fonts.push_back({program, f.name, f.path});
  }
  return c;
}

assetc::Font FontImageOf(const Catalogue& catalogue, const std::string& font) {
  if (font == "vga") return machine::RomFontSlots();
  for (const auto& f : catalogue.fonts)
    if (f.name == font) return assetc::ReadFontFile(f.source);
  throw assetc::Error("no font " + font + " in the catalogue");
}

std::string SauceFontOf(const Catalogue& catalogue, const std::string& font) {
  if (font == "vga") return assetc::SauceFontName("vga");
  for (const auto& f : catalogue.fonts)
    if (f.name == font) return assetc::SauceFontName(f.source);
  throw assetc::Error("no font " + font + " in the catalogue");
}

assetc::Glyphs FontGlyphs(const Catalogue& catalogue, const std::string& font) {
  return assetc::ShownRows(FontImageOf(catalogue, font));
}

}  // namespace art
