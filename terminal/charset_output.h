#pragma once
// The bytes a terminal is sent for a glyph, in the character set its locale
// uses: UTF-8; code page 437 itself, a byte a glyph, for the terminals of the
// bulletin-board kind; any other codeset through iconv, with an ASCII
// stand-in for what it lacks (blocks `#`, corners and crossings `+`, lines
// `-` and `|`, shades `:`, a bullet `*`, an accented letter its plain one).
#include <array>
#include <string>

namespace terminal {

enum class Charset : std::uint8_t { kUtf8, kCp437, kOther };

class GlyphOutput {
 public:
  GlyphOutput() : GlyphOutput(Charset::kUtf8, "UTF-8") {}
  // `codeset` as nl_langinfo(CODESET) names it; used for kOther.
  GlyphOutput(Charset charset, const std::string& codeset);

  // Glyphs are the 256 of code page 437 (cp437::Shown); anything else goes out as
  // UTF-8 in a UTF-8 terminal and as '?' elsewhere.
  void Append(std::string& out, char32_t glyph) const;
  std::size_t Length(char32_t glyph) const;
  Charset charset() const { return charset_; }

 private:
  const std::string& BytesOf(char32_t glyph) const;

  Charset charset_;
  std::array<std::string, 256> bytes_;  // by code page 437 code
  std::string unknown_;
};

// The ASCII character that stands in for a glyph a terminal cannot show.
char StandInFor(char32_t glyph);

}  // namespace terminal
