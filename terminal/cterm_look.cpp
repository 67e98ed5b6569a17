/*
 * Builds the strings that carry the card's font and palette to CTerm. Update reads the font from
 * the machine, compares it with the copy last sent, and has Load encode it only when it differs.
 */
#include "terminal/cterm_look.h"

namespace terminal {
namespace {

const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64(const std::uint8_t* data, std::size_t size) {
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  // Three bytes make four characters, a short last group padded with =. The font's 4096 bytes
  // leave one over, so they become 5464 characters ending in two.
  for (std::size_t i = 0; i < size; i += 3) {
    const unsigned a = data[i], b = i + 1 < size ? data[i + 1] : 0, c = i + 2 < size ? data[i + 2] : 0;
    const unsigned v = a << 16 | b << 8 | c;
    out += kBase64[v >> 18 & 63];
    out += kBase64[v >> 12 & 63];
    out += i + 1 < size ? kBase64[v >> 6 & 63] : '=';
    out += i + 2 < size ? kBase64[v & 63] : '=';
  }
  return out;
}

void AppendHex(std::string& s, std::uint8_t v) {
  s += "0123456789abcdef"[v >> 4];
  s += "0123456789abcdef"[v & 15];
}

}  // namespace

CtermFont::Font CtermFont::Of(const machine::Machine& pc) {
  Font f{};
  for (int code = 0; code < 256; ++code)
    for (int line = 0; line < 16; ++line) f[static_cast<std::size_t>(code * 16 + line)] = pc.FontByte(code, line);
  return f;
}

std::string CtermFont::Load(const Font& font) {
  const std::string slot = std::to_string(kSlot);
  return "\x1bPCTerm:Font:" + slot + ":" + Base64(font.data(), font.size()) + "\x1b\\\x1b[0;" + slot + " D";
}

std::string CtermFont::Update(const machine::Machine& pc) {
  const Font now = Of(pc);
  // An empty sent_ equals no font, so the first call gives the whole load.
  if (sent_ == now) return {};
  // Counted as sent from here: the caller must send what is returned.
  sent_ = now;
  return Load(now);
}

std::string CtermPaletteEntry(std::uint8_t ansi, render::Rgb c) {
  std::string s = "\x1b]4;" + std::to_string(ansi & 15) + ";rgb:";
  AppendHex(s, c.r);
  s += '/';
  AppendHex(s, c.g);
  s += '/';
  AppendHex(s, c.b);
  return s + "\x1b\\";
}

}  // namespace terminal
