#pragma once
// The art pack: every screen and font of both programs in the scene's own
// formats, the screens at the programs' main moments as XBin, and a
// FILE_ID.DIZ.
#include <string>
#include <vector>

#include "tools/assetc/art.h"

namespace art {

// A screen of the catalogue and the font the program shows it in: "vga" for
// the card's own, otherwise a font of the same manifest.
struct CatalogueScreen {
  std::string program;
  std::string image;
  std::string source;  // path of the *.screen file
  std::string font;
};
struct CatalogueFont {
  std::string program;
  std::string name;
  std::string source;  // path of the *.font file
};
struct Catalogue {
  std::vector<CatalogueScreen> screens;
  std::vector<CatalogueFont> fonts;
};

// Read from the programs' manifests under the source tree `root`.
Catalogue ReadCatalogue(const std::string& root);

// The font rows 0-15 of a catalogue font name or "vga".
assetc::Glyphs FontGlyphs(const Catalogue& catalogue, const std::string& font);
assetc::Font FontImageOf(const Catalogue& catalogue, const std::string& font);
// The name a SAUCE record gives that font: "IBM VGA" for the card's own.
std::string SauceFontOf(const Catalogue& catalogue, const std::string& font);

// The description of the pack, code page 437, CR LF line ends.
std::string FileIdDiz();

// Writes the pack into `out` (folders appgen/ and loader/); returns the files
// written, relative to `out`.
std::vector<std::string> WritePack(const std::string& root, const std::string& out,
                                   const std::string& date);

}  // namespace art
