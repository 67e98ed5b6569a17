// Arbitrary bytes as a PSF console font. The reader either refuses with a
// message that begins with the file's name, or returns 256 glyphs of 8x16 in
// code page 437 order; those written as PSF2 and read again are the same.
// With only 256 glyphs allowed, a font is taken only if it is taken without
// that limit and gives the same glyphs.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/assetc/art.h"

namespace {
void Check(bool ok) {
  if (!ok) __builtin_trap();
}

std::optional<assetc::Glyphs> Read(const std::vector<std::uint8_t>& bytes, bool only256) {
  try {
    return assetc::ParsePsf(bytes, "in.psf", only256);
  } catch (const assetc::Error& e) {
    Check(std::string(e.what()).rfind("in.psf: ", 0) == 0);
    return std::nullopt;
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const std::optional<assetc::Glyphs> any = Read(bytes, false);
  const std::optional<assetc::Glyphs> exact = Read(bytes, true);
  if (exact) Check(any && *any == *exact);
  if (!any) return 0;
  const assetc::Bytes out = assetc::WritePsf2(*any);
  Check(assetc::ParsePsf(std::vector<std::uint8_t>(out.begin(), out.end()), "out.psf", true) == *any);
  return 0;
}
