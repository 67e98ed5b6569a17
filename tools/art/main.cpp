// artpack: writes the art pack of both programs.
//
//   artpack --root REPO --out DIR [--date CCYYMMDD]
//
// The SAUCE date is today's (UTC), or SOURCE_DATE_EPOCH's when that is set.
#include <cstdio>
#include <string>

#include "tools/art/pack.h"

int main(int argc, char** argv) {
  std::string root, out, date;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string a = argv[i];
    if (a == "--root") root = argv[i + 1];
    else if (a == "--out") out = argv[i + 1];
    else if (a == "--date") date = argv[i + 1];
    else root.clear(), i = argc;
  }
  if (root.empty() || out.empty() || argc % 2 == 0) {
    std::fprintf(stderr, "usage: artpack --root REPO --out DIR [--date CCYYMMDD]\n");
    return 64;
  }
  if (date.empty()) date = assetc::SauceToday();
  try {
    for (const auto& f : art::WritePack(root, out, date)) std::printf("%s/%s\n", out.c_str(), f.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artpack: %s\n", e.what());
    return 1;
  }
  return 0;
}
