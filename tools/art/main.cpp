// artpack: writes the art pack of both programs.
//
//   artpack --root REPO --out DIR [--date CCYYMMDD]
//
// The SAUCE date is today's (UTC), or SOURCE_DATE_EPOCH's when that is set.
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "tools/art/pack.h"

int main(int argc, char** argv) {
  if (const int answered = cli::Answer(argc, argv, cli::kArtpack); answered >= 0) return answered;
  std::string root, out, date;
  for (int i = 1; i < argc; i += 2) {
    const std::string a = argv[i];
    if (a != "--root" && a != "--out" && a != "--date")
      return cli::Refuse(argv[0], (a.starts_with("-") ? "unknown option '" : "unknown argument '") + a + "'");
    if (i + 1 == argc) return cli::Refuse(argv[0], a + " needs a value");
    (a == "--root" ? root : a == "--out" ? out : date) = argv[i + 1];
  }
  if (root.empty() || out.empty()) return cli::Refuse(argv[0], "needs --root REPO and --out DIR");
  if (date.empty()) date = assetc::SauceToday();
  try {
    for (const auto& f : art::WritePack(root, out, date)) std::printf("%s/%s\n", out.c_str(), f.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "artpack: %s\n", e.what());
    return 1;
  }
  return 0;
}
