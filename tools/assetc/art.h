#pragma once
// The scene's own file formats for 80x25 text screens and 8x16 fonts: XBin,
// BIN and ANSI-BBS screens, SAUCE records, PSF2 and raw F16 fonts. Writers
// and readers; every reader refuses with "name: what is wrong".

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/assetc/assets.h"

namespace assetc {

using Bytes = std::vector<std::uint8_t>;
using Glyphs = std::array<std::uint8_t, 4096>;  // 256 glyphs, 16 scan lines each
using Colours = std::array<std::uint8_t, 48>;   // text colours 0-15: red, green, blue, 6 bits

// Rows 0-15 of each slot of a FontImage, the part the text mode shows.
Glyphs ShownRows(const Font& font);
// The 16 text colours as the card shows them: attribute palette register i
// selects DAC register dac[i].
Colours CardColours(const std::uint8_t* attributePalette, const std::uint8_t* dac);

// SAUCE: a 128-byte record (and an optional block of 64-byte comment lines)
// appended after an 1Ah end-of-file byte.
struct Sauce {
  std::string title;   // 35 bytes
  std::string author;  // 20
  std::string group;   // 20
  std::string date;    // CCYYMMDD
  std::uint32_t fileSize = 0;  // the bytes before the 1Ah
  std::uint8_t dataType = 0;
  std::uint8_t fileType = 0;
  std::array<std::uint16_t, 4> tInfo{};
  std::uint8_t flags = 0;
  std::string tInfoS;  // 22, zero padded
  std::vector<std::string> comments;  // 64 bytes each
};

namespace sauce {
constexpr std::uint8_t character = 1, binaryText = 5, xBin = 6;  // data types
constexpr std::uint8_t ansi = 1;                       // file type of character data
constexpr std::uint8_t iceColours = 0x01;              // flags: blink bit is a bright background
constexpr std::uint8_t spacing9 = 0x04;                // letter spacing 9 pixels (bits 1-2: 10b)
constexpr std::uint8_t aspectDos = 0x08;               // stretched to the DOS aspect (bits 3-4: 01b)
}  // namespace sauce

// `data`, 1Ah, the comment block, the record; fileSize is taken from data.
Bytes WithSauce(Bytes data, Sauce record);
struct SauceSplit {
  Bytes data;  // without the 1Ah, the comments and the record
  std::optional<Sauce> record;
};
SauceSplit SplitSauce(const Bytes& file, const std::string& name);

// XBin: "XBIN" 1Ah, 80x25, font height 16, the palette and a 256-glyph font
// embedded, the cells as they are or, with `compress`, in the format's runs.
Bytes WriteXBin(const Screen& screen, const Colours& colours, const Glyphs& glyphs, bool compress = false);
// The cells of an 80x25 XBin, compressed or not; its palette and its font of
// 256 glyphs of any height are passed over (a 512-glyph one is refused: the
// cells' attribute bit 3 picks the glyph's half there, not a colour).
Screen ReadXBin(const Bytes& data, const std::string& name);
// The font of an XBin when it is 256 glyphs of 8x16; refused otherwise.
Glyphs ReadXBinFont(const Bytes& data, const std::string& name);

// BIN: the 4000 bytes of text-mode memory.
Bytes WriteBin(const Screen& screen);
Screen ReadBin(const Bytes& data, const std::string& name, const std::optional<Sauce>& record);

// ANSI-BBS: code page 437 bytes and SGR colour sequences, CR LF line ends;
// every cell in its own attribute but the blanks in 0Fh at a row's end, which
// a reader gives back by itself. Cell 1999 must be such a blank.
Bytes WriteAnsi(const Screen& screen);
// Cells the file never writes are blanks in attribute 0Fh. Blink sets
// attribute bit 7, which iCE colours show as a bright background. A sequence
// or SGR it does not take is refused with the cursor's column and row.
Screen ReadAnsi(const Bytes& data, const std::string& name);

// PSF2 with a Unicode table mapping each glyph to its code page 437 character.
Bytes WritePsf2(const Glyphs& glyphs);
// A raw font of 256 glyphs of 16 bytes.
Bytes WriteF16(const Glyphs& glyphs);
Glyphs ReadF16(const Bytes& data, const std::string& name);

// What goes into the SAUCE record of an exported screen.
struct ArtInfo {
  std::string program;  // "appgen"
  std::string image;    // "menuScreen"
  std::string source;   // "menu.screen"
  std::string date;     // CCYYMMDD
  std::string font;     // the font it is shown in, as SAUCE names fonts: "IBM VGA"
  // For a view of a moment of a program, not a source: the screen file to
  // import instead ("artist_form.xb"); empty for a screen.
  std::string viewOf;
};
// A SAUCE comment line that begins so marks a file as a view: an import refuses it.
inline constexpr const char* kViewMark = "a view of a moment, not a source";
// The SAUCE font name of `font` as `export --font` takes it: "IBM VGA" for the
// card's own ("vga"), otherwise the group's name and the font file's stem
// ("KAVREN appgen"): SAUCE's list of fonts has none of the group's.
std::string SauceFontName(const std::string& font);
// Today in UTC as CCYYMMDD, or the day of SOURCE_DATE_EPOCH when that is set.
std::string SauceToday();
enum class ScreenFormat { xbin, bin, ansi };
// Whether `path` ends in `ext` (".xb"), letters in either case, as DOS names come.
bool HasExtension(const std::string& path, const std::string& ext);
// The format a file name's extension (.xb, .bin, .ans, any case) stands for.
std::optional<ScreenFormat> ScreenFormatOf(const std::string& path);
Sauce ScreenSauce(ScreenFormat format, const ArtInfo& info);
// The file's bytes with their SAUCE record; an XBin's cells compressed when asked.
Bytes ExportScreen(const Screen& screen, ScreenFormat format, const Colours& colours,
                   const Glyphs& glyphs, const ArtInfo& info, bool compress = false);

// A screen file of any of the three formats (a SAUCE record taken off first),
// checked against the rules every screen meets. A file whose SAUCE marks it
// as a view (kViewMark) is refused with that line.
Screen ImportScreen(const Bytes& file, const std::string& name, ScreenFormat format);
// PSF1 or PSF2 (gzip-compressed or not, .psf or .psf.gz), F16, or the font of
// an XBin (by `name`'s extension) as 256 glyphs of 8x16.
Glyphs ImportGlyphs(const Bytes& file, const std::string& name);
// The font source for `glyphs` with rows 16-31 taken from `stored`.
std::string FontSource(const Glyphs& glyphs, const Font& stored, const std::string& title);

// Writes through a temporary file renamed into place, so a refusal or a full
// disk never leaves half a file.
void WriteFileAtomically(const std::string& path, const std::string& bytes);
Bytes ReadBytes(const std::string& path);

}  // namespace assetc
