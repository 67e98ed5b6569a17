// What the web player test needs from the C++ side, worked out as the
// asciicast tests do, apart from the recorder:
//   share_player_expected args (loader|appgen) DIR
//     prints the share tool's arguments for the run the tests record (for
//     appgen the scripted session, its key script written into DIR);
//   share_player_expected cells (loader|appgen) REFRESH...
//     prints, as JSON, the look of every cell the card shows at each refresh:
//     {"REFRESH": ["GLYPH FG BG", ...80x25 row by row], ...}, the glyph as
//     hex code point, the colours as rrggbb.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/share/tests/share_test_support.h"

namespace {

std::string Hex(pty::Rgb c) {
  char s[8];
  std::snprintf(s, sizeof s, "%02x%02x%02x", c.r, c.g, c.b);
  return s;
}

int Usage() {
  std::fprintf(stderr,
               "usage: share_player_expected args (loader|appgen) DIR\n"
               "       share_player_expected cells (loader|appgen) REFRESH...\n");
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) return Usage();
  const std::string mode = argv[1], program = argv[2];
  if (program != "loader" && program != "appgen") return Usage();
  const bool scripted = program == "appgen";
  if (mode == "args") {
    std::string arguments = "asciicast " + program + " --hold " + std::to_string(sharetest::kHoldMs);
    if (scripted) {
      const std::string keys = std::string(argv[3]) + "/session.keys";
      std::ofstream(keys) << sharetest::kAppgenScript;
      arguments += " --keys " + keys;
    }
    std::printf("%s\n", arguments.c_str());
    return 0;
  }
  if (mode != "cells") return Usage();
  const sharetest::ExpectedRun run = scripted ? sharetest::RunExpected(program, sharetest::AppgenKeys(),
                                                                       sharetest::kAppgenStopMs)
                                              : sharetest::RunExpected(program, {});
  std::string out = "{";
  for (int i = 3; i < argc; ++i) {
    const monitor::Snapshot& shot = run.At(std::stoll(argv[i]));
    out += std::string(i > 3 ? ",\n" : "") + "\"" + argv[i] + "\": [";
    for (int row = 0; row < 25; ++row)
      for (int column = 0; column < 80; ++column) {
        const sharetest::Look look = sharetest::CardLook(shot, column, row);
        char glyph[16];
        std::snprintf(glyph, sizeof glyph, "%x", static_cast<unsigned>(look.glyph));
        out += std::string(row + column ? "," : "") + "\"" + glyph + " " + Hex(look.fg) + " " + Hex(look.bg) + "\"";
      }
    out += "]";
  }
  std::printf("%s}\n", out.c_str());
  return 0;
}
