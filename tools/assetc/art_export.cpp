// Exported screens: which format a file name asks for, and the SAUCE record
// each carries.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "tools/assetc/art.h"

namespace assetc {

namespace {
constexpr const char* kGroup = "KAVREN";
constexpr const char* kAuthor = "Tallow";
constexpr const char* kVgaFontName = "IBM VGA";  // SAUCE's name for the card's own font
}  // namespace

bool HasExtension(const std::string& path, const std::string& ext) {
  // A path that is nothing but the extension is no match, so ".xb" gives false and "a.xb" true.
  // The size test also keeps path.end() minus the extension's length inside the string.
  if (path.size() <= ext.size()) return false;
  return std::equal(ext.begin(), ext.end(), path.end() - static_cast<std::ptrdiff_t>(ext.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                std::tolower(static_cast<unsigned char>(b)); });
}

std::string SauceToday() {
  std::time_t t = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"))
    t = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
  // UTC rather than local time, so one SOURCE_DATE_EPOCH gives one date in every time zone: 86400
  // gives 19700102.
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y%m%d", &tm);
  return buf;
}

std::optional<ScreenFormat> ScreenFormatOf(const std::string& path) {
  if (HasExtension(path, ".xb")) return ScreenFormat::xbin;
  if (HasExtension(path, ".bin")) return ScreenFormat::bin;
  if (HasExtension(path, ".ans")) return ScreenFormat::ansi;
  return std::nullopt;
}

// "KAVREN " takes 7 of the 22 bytes, which leaves 15 for the stem; the cut counts bytes, not
// characters. A path "fonts/appgen.font" becomes "KAVREN appgen".
std::string SauceFontName(const std::string& font) {
  if (font == "vga") return kVgaFontName;
  // The field holds 22 bytes.
  return (std::string(kGroup) + " " + std::filesystem::path(font).stem().string()).substr(0, 22);
}

// Leaves fileSize at 0, because WithSauce takes it from the data it is given.
Sauce ScreenSauce(ScreenFormat format, const ArtInfo& info) {
  Sauce s;
  s.title = info.program + " " + info.image;
  s.author = kAuthor;
  s.group = kGroup;
  s.date = info.date;
  s.tInfo = {80, 25, 0, 0};
  switch (format) {
    case ScreenFormat::bin:
      s.dataType = sauce::binaryText;
      // The width travels in the file type as half the columns, 40 here, the value ReadBin insists
      // on. The 80 and 25 set above are therefore cleared again.
      s.fileType = 80 / 2;
      s.tInfo = {};
      break;
    case ScreenFormat::ansi:
      s.dataType = sauce::character;
      s.fileType = sauce::ansi;
      break;
    case ScreenFormat::xbin:
      // The file type stays 0; tInfo keeps the 80 columns and 25 rows.
      s.dataType = sauce::xBin;
      break;
  }
  // An XBin carries its font and says how to show it: SAUCE gives it no
  // flags and no font name.
  if (format != ScreenFormat::xbin) {
    s.flags = sauce::spacing9 | sauce::aspectDos;  // iCE colours off: the screens never set bit 7
    s.tInfoS = info.font;
  }
  if (info.viewOf.empty()) {
    s.comments = {std::string(kGroup) + " " + info.program + ", screen " + info.image,
                  "drawn from " + info.source};
  } else {
    // The mark must start a comment line of its own: ImportScreen compares only the beginning of
    // each line, so text put before it would let a view be imported as a source.
    s.comments = {std::string(kGroup) + " " + info.program + ", " + info.image,
                  std::string(kViewMark) + "; its screen: " + info.viewOf};
  }
  return s;
}

Bytes ExportScreen(const Screen& screen, ScreenFormat format, const Colours& colours,
                   const Glyphs& glyphs, const ArtInfo& info, bool compress) {
  const Sauce record = ScreenSauce(format, info);
  switch (format) {
    // Only this format makes use of the palette, the glyphs and `compress`; the other two write
    // the cells alone.
    case ScreenFormat::xbin: return WithSauce(WriteXBin(screen, colours, glyphs, compress), record);
    case ScreenFormat::bin: return WithSauce(WriteBin(screen), record);
    case ScreenFormat::ansi: return WithSauce(WriteAnsi(screen), record);
  }
  return {};
}

}  // namespace assetc
