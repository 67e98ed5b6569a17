// Exported screens: which format a file name asks for, and the SAUCE record
// each carries.

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>

#include "tools/assetc/art.h"

namespace assetc {

namespace {
constexpr const char* kGroup = "KAVREN";
constexpr const char* kAuthor = "Tallow";
constexpr const char* kFontName = "IBM VGA";
}  // namespace

bool HasExtension(const std::string& path, const std::string& ext) {
  if (path.size() <= ext.size()) return false;
  return std::equal(ext.begin(), ext.end(), path.end() - static_cast<std::ptrdiff_t>(ext.size()),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                                std::tolower(static_cast<unsigned char>(b)); });
}

std::string SauceToday() {
  std::time_t t = std::time(nullptr);
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"))
    t = static_cast<std::time_t>(std::strtoll(epoch, nullptr, 10));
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

Sauce ScreenSauce(ScreenFormat format, const ArtInfo& info) {
  Sauce s;
  s.title = info.program + " " + info.image;
  s.author = kAuthor;
  s.group = kGroup;
  s.date = info.date;
  if (format == ScreenFormat::bin) {
    s.dataType = sauce::binaryText;
    s.fileType = 80 / 2;
  } else {
    s.dataType = sauce::character;
    s.fileType = sauce::ansi;
    s.tInfo = {80, 25, 0, 0};
  }
  s.flags = sauce::spacing9 | sauce::aspectDos;  // iCE colours off: the screens never set bit 7
  s.tInfoS = kFontName;
  s.comments = {std::string(kGroup) + " " + info.program + ", screen " + info.image,
                "drawn from " + info.source};
  return s;
}

Bytes ExportScreen(const Screen& screen, ScreenFormat format, const Colours& colours,
                   const Glyphs& glyphs, const ArtInfo& info) {
  switch (format) {
    case ScreenFormat::xbin: return WriteXBin(screen, colours, glyphs);
    case ScreenFormat::bin: return WithSauce(WriteBin(screen), ScreenSauce(format, info));
    case ScreenFormat::ansi: return WithSauce(WriteAnsi(screen), ScreenSauce(format, info));
  }
  return {};
}

}  // namespace assetc
