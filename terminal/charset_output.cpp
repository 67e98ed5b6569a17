#include "terminal/charset_output.h"

#include <iconv.h>

#include "render/cp437.h"
#include "render/utf8.h"
#include "terminal/glyphs.h"

namespace terminal {
namespace {

// One glyph converted from UTF-32 to `codeset`; empty when it has none.
std::string Convert(iconv_t cd, char32_t glyph) {
  char32_t in[1] = {glyph};
  char out[16];
  char* inPtr = reinterpret_cast<char*>(in);
  char* outPtr = out;
  std::size_t inLeft = sizeof in, outLeft = sizeof out;
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return {};
  // A stateful codeset ends its shift state, so every glyph stands alone.
  if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<std::size_t>(-1)) return {};
  return std::string(out, static_cast<std::size_t>(outPtr - out));
}

bool Printable(const std::string& bytes) {
  for (unsigned char c : bytes)
    if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0 && bytes.size() == 1)) return false;
  return !bytes.empty();
}

}  // namespace

char StandInFor(char32_t g) {
  if (g == U'\u2591' || g == U'\u2592' || g == U'\u2593') return ':';
  if (g == U'\u2588' || (g >= U'\u2580' && g <= U'\u259F') || g == U'\u25A0') return '#';
  if (g == U'\u2500' || g == U'\u2550' || g == U'\u2190' || g == U'\u2192' || g == U'\u2194') return '-';
  if (g == U'\u2502' || g == U'\u2551' || g == U'\u2191' || g == U'\u2193' || g == U'\u2195' || g == U'\u203C' ||
      g == U'\u21A8')
    return '|';
  if (g >= U'\u2500' && g <= U'\u257F') return '+';  // corners, tees and crossings
  if (g < 0x80 && g >= 0x20) return static_cast<char>(g);
  return '?';
}

GlyphOutput::GlyphOutput(Charset charset, const std::string& codeset) : charset_(charset) {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  if (charset == Charset::kOther) cd = iconv_open(codeset.c_str(), "UTF-32LE");
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = GlyphOf(static_cast<std::uint8_t>(code));
    std::string& b = bytes_[code];
    if (glyph == U' ') {
      b = " ";
    } else if (charset_ == Charset::kUtf8) {
      utf8::Append(b, glyph);
    } else if (charset_ == Charset::kCp437) {
      // The terminal shows bytes 20h-FFh as the code page does; below 20h
      // and at 7Fh it acts on the byte instead of drawing it.
      if (code >= 0x20 && code != 0x7F) b = std::string(1, static_cast<char>(code));
      else b = std::string(1, StandInFor(glyph));
    } else {
      if (cd != reinterpret_cast<iconv_t>(-1)) b = Convert(cd, glyph);
      if (!Printable(b)) b = std::string(1, StandInFor(glyph));
    }
  }
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
  unknown_ = charset_ == Charset::kUtf8 ? "" : "?";
}

const std::string& GlyphOutput::BytesOf(char32_t glyph) const {
  const int code = glyph < 0x80 ? static_cast<int>(glyph) : cp437::fromUnicode(glyph);
  if (code < 0) return unknown_;
  return bytes_[static_cast<std::size_t>(code)];
}

void GlyphOutput::Append(std::string& out, char32_t glyph) const {
  if (glyph >= 0x20 && glyph < 0x7F) {
    out += static_cast<char>(glyph);
    return;
  }
  const std::string& b = BytesOf(glyph);
  if (b.empty() && charset_ == Charset::kUtf8) utf8::Append(out, glyph);
  else out += b;
}

std::size_t GlyphOutput::Length(char32_t glyph) const {
  if (glyph >= 0x20 && glyph < 0x7F) return 1;
  const std::string& b = BytesOf(glyph);
  if (b.empty() && charset_ == Charset::kUtf8) {
    std::string s;
    utf8::Append(s, glyph);
    return s.size();
  }
  return b.size();
}

}  // namespace terminal
