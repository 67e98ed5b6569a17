// Arbitrary file contents fed to every reader of the scene formats, under
// each name an import can be given (XBins compressed or not, gzip-packed PSF
// fonts among them). A reader either refuses with a message that begins with
// the file's name or returns a screen that meets the rules every screen meets,
// or 256 glyphs with blank slots 0, 32 and 255; and what it returns goes out in
// every format (an XBin compressed too) and comes back unchanged.
#include <cstdint>
#include <string>

#include "tools/assetc/art.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

bool Named(const assetc::Error& e, const std::string& name) {
  return std::string(e.what()).rfind(name + ": ", 0) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const assetc::Bytes file(data, data + size);
  for (auto [name, format] : {std::pair{"in.xb", assetc::ScreenFormat::xbin},
                              {"in.bin", assetc::ScreenFormat::bin},
                              {"in.ans", assetc::ScreenFormat::ansi}}) {
    try {
      const assetc::Screen s = assetc::ImportScreen(file, name, format);
      for (int n = 0; n < 2000; ++n) Check(s[2 * n] >= 32 && s[2 * n + 1] < 0x80);
      Check(s[2 * 1998] == 32 && s[2 * 1998 + 1] == 0x0F && s[2 * 1999] == 32 && s[2 * 1999 + 1] == 0x0F);
      const assetc::ArtInfo info{"fuzz", "inScreen", "in.screen", "19960101", "IBM VGA", ""};
      for (auto again : {assetc::ScreenFormat::xbin, assetc::ScreenFormat::bin, assetc::ScreenFormat::ansi}) {
        const assetc::Bytes out = assetc::ExportScreen(s, again, {}, {}, info);
        Check(assetc::ImportScreen(out, "out", again) == s);
      }
      const assetc::Bytes packed = assetc::ExportScreen(s, assetc::ScreenFormat::xbin, {}, {}, info, true);
      Check(assetc::ImportScreen(packed, "out.xb", assetc::ScreenFormat::xbin) == s);
    } catch (const assetc::Error& e) {
      Check(Named(e, name));
    }
  }
  for (const char* name : {"in.psf", "in.psf.gz", "in.f16", "in.xb"}) {
    try {
      const assetc::Glyphs g = assetc::ImportGlyphs(file, name);
      for (int c : {0, 32, 255})
        for (int r = 0; r < 16; ++r) Check(g[16 * c + r] == 0);
      Check(assetc::ImportGlyphs(assetc::WritePsf2(g), "out.psf") == g);
    } catch (const assetc::Error& e) {
      Check(Named(e, name));
    }
  }
  return 0;
}
