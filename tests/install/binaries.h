#pragma once
// The binaries of the build, their installed names and what they read from
// the environment, for the tests of their command lines and their install.
#include <string>
#include <vector>

namespace install_test {

struct Binary {
  const char* name;       // the build's name, build/bin/NAME
  const char* path;       // the build's binary
  const char* installed;  // the name in PREFIX/bin; nullptr: not installed
  bool takesArguments;    // the tools do; the DOS programs take none
  std::vector<std::string> environment;  // the variables it reads
};

inline const std::vector<std::string> kTerminalEnvironment = {"TERM",    "COLORTERM", "KAVREN_GRAPHICS", "TMUX",
                                                              "STY",     "LC_ALL",    "LC_CTYPE",        "LANG"};
inline const std::vector<std::string> kWindowEnvironment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};

inline const std::vector<Binary>& Binaries() {
  static const std::vector<Binary> binaries = {
      {"appgen", APPGEN, "kavren-appgen", false, kTerminalEnvironment},
      {"loader", LOADER, "kavren-loader", false, kTerminalEnvironment},
      {"appgen-window", APPGEN_WINDOW, "kavren-appgen-window", false, kWindowEnvironment},
      {"loader-window", LOADER_WINDOW, "kavren-loader-window", false, kWindowEnvironment},
      {"assetc", ASSETC, "kavren-assetc", true, {"SOURCE_DATE_EPOCH"}},
      {"pictures", PICTURES, nullptr, true, {}},
      {"artpack", ARTPACK, nullptr, true, {"SOURCE_DATE_EPOCH"}},
      {"share", SHARE, nullptr, true, {"SOURCE_DATE_EPOCH"}},
  };
  return binaries;
}

}  // namespace install_test
