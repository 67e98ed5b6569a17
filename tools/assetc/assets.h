#pragma once
// The asset compiler's readers: screen sources, font sources, catalogue rules,
// the font pair check, PSF console fonts and the build manifest.

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace assetc {

// A refusal, its text already in the form "file:line: col C row R: message".
struct Error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A file that cannot be taken as a source: `reason` says why, for the line
// that names it.
struct ReadError : Error {
  ReadError(const std::string& path, const std::string& why)
      : Error(path + ": cannot be read: " + why), reason(why) {}
  std::string reason;
};

// Sources are text of some kilobytes; anything near this is not one.
constexpr long long kMaxSourceBytes = 16LL << 20;

using Screen = std::array<std::uint8_t, 4000>;  // 2000 cells: character, attribute
using Font = std::array<std::uint8_t, 8192>;    // 256 slots of 32 scan lines

// Every file read is added to `read` (when given), for the build's depfile.
Screen ReadScreenFile(const std::string& path, std::set<std::string>* read = nullptr);
// `name` stands for the file in messages; `base` paths are taken relative to its folder.
Screen ParseScreen(const std::string& source, const std::string& name,
                   std::set<std::string>* read = nullptr);

Font ReadFontFile(const std::string& path, std::set<std::string>* read = nullptr);
Font ParseFont(const std::string& source, const std::string& name,
               std::set<std::string>* read = nullptr);

// Checks a catalogue rules source against the named images; throws on the first
// fact that does not hold.
void CheckRules(const std::string& source, const std::string& name,
                const std::map<std::string, Screen>& images);

// The faults of a pair of fonts meant to be swapped under the same screens; empty
// when the pair is good.
std::vector<std::string> CheckFontPair(const Font& a, const Font& b);

// A PSF1 or PSF2 console font (gzip-compressed or not) of 256 glyphs 8 dots wide
// and 16 lines high, as 16 bytes a glyph in code page 437 order; `only256`
// refuses a font of more glyphs as well.
std::array<std::uint8_t, 4096> ReadPsfFile(const std::string& path);
// The bytes of a gzip file unpacked (at most kMaxSourceBytes), or `data` as it
// is when it is not one.
std::vector<std::uint8_t> Unpacked(const std::vector<std::uint8_t>& data, const std::string& name);
std::array<std::uint8_t, 4096> ParsePsf(const std::vector<std::uint8_t>& data,
                                        const std::string& name, bool only256 = false);

struct Manifest {
  struct Item {
    std::string name;
    std::string path;  // as resolved against the manifest's folder
  };
  std::string path;
  std::string ns;
  int pad = -1;  // -1: screens stored one by one
  std::vector<Item> screens;
  std::vector<Item> fonts;
  std::vector<std::string> rules;
  std::map<std::string, int> lines;  // the manifest line that lists each file
};

Manifest ReadManifest(const std::string& path);

struct BuildResult {
  std::string header;  // the text of <namespace>_assets.h
  std::string source;  // the text of <namespace>_assets.cpp
  std::set<std::string> read;
};

// Reads and checks everything the manifest names, and generates the C++ tables.
BuildResult Build(const Manifest& manifest);

// The source text of a screen, as `assetc dump` prints it: itself a screen source
// (fill, chars, fg, bg) that compiles to the same bytes.
std::string DumpScreen(const Screen& screen, const std::string& title);

// The header and source of a 256x16 font table `ns::name`; the source includes
// the header by `headerName`.
BuildResult GenerateRomFont(const std::array<std::uint8_t, 4096>& glyphs, const std::string& ns,
                            const std::string& name, const std::string& headerName,
                            const std::string& from);

// The whole of a regular file of at most kMaxSourceBytes; a folder, a device,
// a pipe or a larger file is refused (ReadError).
std::string ReadFile(const std::string& path);

}  // namespace assetc
