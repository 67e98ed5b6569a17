// Arbitrary font sources, named as a file beside the real fonts so that
// `include` finds them. The reader either refuses with a message of the form
// "file:line: ..." or "file: cannot be read: ...", or returns a font that
// meets the rules: slots 0, 32 and 255 blank, and those three keep zero rows
// 16-31. That font written out as a source and read again gives the same
// bytes, unless its rows 16-31 hold a zero byte a tail cannot spell, which
// the writer refuses.
#include <cstdint>
#include <string>

#include "tools/assetc/art.h"
#include "tools/assetc/fuzz/refusal.h"

using fuzzcheck::Check;
using fuzzcheck::IsRefusal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = KAVREN_SOURCE_DIR "/appgen/assets/fuzz-input.font";
  const std::string source(reinterpret_cast<const char*>(data), size);
  assetc::Font f;
  try {
    f = assetc::ParseFont(source, name);
  } catch (const assetc::Error& e) {
    Check(IsRefusal(e));
    return 0;
  }
  for (int c : {0, 32, 255})
    for (int r = 0; r < 32; ++r) Check(f[32 * c + r] == 0);
  std::string again;
  try {
    again = assetc::FontSource(assetc::ShownRows(f), f, "again");
  } catch (const assetc::Error& e) {
    Check(std::string(e.what()) == "again: rows 16-31 hold a zero byte, which a tail cannot spell");
    return 0;
  }
  Check(assetc::ParseFont(again, "again.font") == f);
  return 0;
}
