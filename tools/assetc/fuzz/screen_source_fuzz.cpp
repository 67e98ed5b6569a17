// Arbitrary screen sources, named as a file beside the real screens so that
// `base` finds them. The reader either refuses with a message of the form
// "file:line: ..." or "file: cannot be read: ...", or returns a screen that
// meets the rules every screen meets: no character below 32, attribute bit 7
// clear, cells 1998 and 1999 a white-on-black blank. That screen dumped as a
// source and read again gives the same bytes.
#include <cstdint>
#include <string>

#include "tools/assetc/assets.h"
#include "tools/assetc/fuzz/refusal.h"

using fuzzcheck::Check;
using fuzzcheck::IsRefusal;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string name = KAVREN_SOURCE_DIR "/appgen/assets/fuzz-input.screen";
  const std::string source(reinterpret_cast<const char*>(data), size);
  assetc::Screen s;
  try {
    s = assetc::ParseScreen(source, name);
  } catch (const assetc::Error& e) {
    Check(IsRefusal(e));
    return 0;
  }
  for (int n = 0; n < 2000; ++n) Check(s[2 * n] >= 32 && s[2 * n + 1] < 0x80);
  Check(s[2 * 1998] == 32 && s[2 * 1998 + 1] == 0x0F && s[2 * 1999] == 32 && s[2 * 1999 + 1] == 0x0F);
  Check(assetc::ParseScreen(assetc::DumpScreen(s, "again"), "again.screen") == s);
  return 0;
}
