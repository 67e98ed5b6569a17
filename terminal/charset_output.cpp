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
  // Puts the descriptor back in its initial state: one descriptor serves the constructor's whole
  // loop, and a failed glyph may have left it mid-shift.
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

// The rest of code page 437: its symbols, accented letters and Greek and
// mathematical signs, each as the plain letter or sign nearest to it.
struct StandIn {
  char32_t glyph;
  char ascii;
};
constexpr StandIn kStandIns[] = {
    {U'\u263A', 'o'}, {U'\u263B', 'o'}, {U'\u2665', '*'}, {U'\u2666', '*'}, {U'\u2663', '*'}, {U'\u2660', '*'},
    {U'\u2022', '*'}, {U'\u25D8', '#'}, {U'\u25CB', 'o'}, {U'\u25D9', '#'}, {U'\u2642', 'o'}, {U'\u2640', 'o'},
    {U'\u266A', 'd'}, {U'\u266B', 'd'}, {U'\u263C', '*'}, {U'\u25BA', '>'}, {U'\u25C4', '<'}, {U'\u203C', '!'},
    {U'\u00B6', 'P'}, {U'\u00A7', 'S'}, {U'\u25AC', '='}, {U'\u221F', 'L'}, {U'\u25B2', '^'}, {U'\u25BC', 'v'},
    {U'\u2302', '^'}, {U'\u00C7', 'C'}, {U'\u00FC', 'u'}, {U'\u00E9', 'e'}, {U'\u00E2', 'a'}, {U'\u00E4', 'a'},
    {U'\u00E0', 'a'}, {U'\u00E5', 'a'}, {U'\u00E7', 'c'}, {U'\u00EA', 'e'}, {U'\u00EB', 'e'}, {U'\u00E8', 'e'},
    {U'\u00EF', 'i'}, {U'\u00EE', 'i'}, {U'\u00EC', 'i'}, {U'\u00C4', 'A'}, {U'\u00C5', 'A'}, {U'\u00C9', 'E'},
    {U'\u00E6', 'a'}, {U'\u00C6', 'A'}, {U'\u00F4', 'o'}, {U'\u00F6', 'o'}, {U'\u00F2', 'o'}, {U'\u00FB', 'u'},
    {U'\u00F9', 'u'}, {U'\u00FF', 'y'}, {U'\u00D6', 'O'}, {U'\u00DC', 'U'}, {U'\u00A2', 'c'}, {U'\u00A3', 'L'},
    {U'\u00A5', 'Y'}, {U'\u20A7', 'P'}, {U'\u0192', 'f'}, {U'\u00E1', 'a'}, {U'\u00ED', 'i'}, {U'\u00F3', 'o'},
    {U'\u00FA', 'u'}, {U'\u00F1', 'n'}, {U'\u00D1', 'N'}, {U'\u00AA', 'a'}, {U'\u00BA', 'o'}, {U'\u00BF', '?'},
    {U'\u2310', '-'}, {U'\u00AC', '-'}, {U'\u00BD', '/'}, {U'\u00BC', '/'}, {U'\u00A1', '!'}, {U'\u00AB', '<'},
    {U'\u00BB', '>'}, {U'\u03B1', 'a'}, {U'\u00DF', 'B'}, {U'\u0393', 'G'}, {U'\u03C0', 'n'}, {U'\u03A3', 'E'},
    {U'\u03C3', 's'}, {U'\u00B5', 'u'}, {U'\u03C4', 't'}, {U'\u03A6', 'O'}, {U'\u0398', 'O'}, {U'\u03A9', 'O'},
    {U'\u03B4', 'd'}, {U'\u221E', '8'}, {U'\u03C6', 'o'}, {U'\u03B5', 'e'}, {U'\u2229', 'n'}, {U'\u2261', '='},
    {U'\u00B1', '+'}, {U'\u2265', '>'}, {U'\u2264', '<'}, {U'\u2320', '|'}, {U'\u2321', '|'}, {U'\u00F7', '/'},
    {U'\u2248', '~'}, {U'\u00B0', 'o'}, {U'\u2219', '.'}, {U'\u00B7', '.'}, {U'\u221A', 'v'}, {U'\u207F', 'n'},
    {U'\u00B2', '2'}, {U'\u00A0', ' '},
};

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
  for (const StandIn& s : kStandIns)
    if (s.glyph == g) return s.ascii;
  return '?';
}

GlyphOutput::GlyphOutput(Charset charset, const std::string& codeset) : charset_(charset) {
  iconv_t cd = reinterpret_cast<iconv_t>(-1);
  if (charset == Charset::kOther) cd = iconv_open(codeset.c_str(), "UTF-32LE");
  for (int code = 0; code < 256; ++code) {
    const char32_t glyph = cp437::Shown(static_cast<std::uint8_t>(code));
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
  // Empty tells Append and Length to encode the glyph as UTF-8 themselves; the other charsets show
  // a question mark.
  unknown_ = charset_ == Charset::kUtf8 ? "" : "?";
}

const std::string& GlyphOutput::BytesOf(char32_t glyph) const {
  // A negative code means the code page has no such glyph, and must not reach the index below.
  const int code = glyph < 0x80 ? static_cast<int>(glyph) : cp437::fromUnicode(glyph);
  if (code < 0) return unknown_;
  return bytes_[static_cast<std::size_t>(code)];
}

void GlyphOutput::Append(std::string& out, char32_t glyph) const {
  // Printable ASCII goes out as itself in every charset, without a lookup.
  if (glyph >= 0x20 && glyph < 0x7F) {
    out += static_cast<char>(glyph);
    return;
  }
  const std::string& b = BytesOf(glyph);
  if (b.empty() && charset_ == Charset::kUtf8) utf8::Append(out, glyph);
  else out += b;
}

// Must count just what Append writes, as PutRun weighs this length against a repeat or erase
// sequence. It takes the same branches: 2588h counts 3 in UTF-8 and 1 in code page 437.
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
