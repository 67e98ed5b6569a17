// Any text as a key script: refused with its line and the reason, or read
// into keys whose times never go back, stay within a day and come no later
// than the stop.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "tools/share/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    const share::KeyScript script = share::ParseKeyScript(text);
    std::int64_t last = 0;
    for (const share::ScriptedKey& k : script.keys) {
      if (k.atMs < last || k.atMs > 24LL * 60 * 60 * 1000) std::abort();
      if (!k.extended && (k.code == 0 || k.code > 0x7e)) std::abort();
      last = k.atMs;
    }
    if (script.endMs && *script.endMs < last) std::abort();
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).rfind("line ", 0) != 0) std::abort();
  }
  return 0;
}
