/*
 * Turns code points into UTF-8 bytes and back. Both functions are stateless: Append grows the
 * caller's string, and Decode reads one character at an index, its length telling how far to step.
 */
#include "render/utf8.h"

namespace utf8 {

// The value's size alone picks one to four bytes, six bits to each continuation byte: 2588h
// becomes E2h 96h 88h.
void Append(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += static_cast<char>(u);
  } else if (u < 0x800) {
    out += static_cast<char>(0xC0 | (u >> 6));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    out += static_cast<char>(0xE0 | (u >> 12));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (u >> 18));
    out += static_cast<char>(0x80 | ((u >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (u & 0x3F));
  }
}

Decoded Decode(std::string_view s, std::size_t at) {
  const unsigned char lead = static_cast<unsigned char>(s[at]);
  if (lead < 0x80) return {Decoded::kChar, lead, 1};
  std::size_t n = 0;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3;
    if (lead == 0xE0) lo = 0xA0;  // below: an overlong form
    if (lead == 0xED) hi = 0x9F;  // above: a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4;
    if (lead == 0xF0) lo = 0x90;  // below: an overlong form
    if (lead == 0xF4) hi = 0x8F;  // above: past 10FFFFh
  } else {
    return {Decoded::kMalformed, 0, 1};  // a continuation byte or one UTF-8 never uses
  }
  // Keeps the lead byte's payload: five bits for n = 2, four for 3, three for 4.
  char32_t u = lead & (0x7F >> n);
  for (std::size_t i = 1; i < n; ++i) {
    if (at + i >= s.size()) return {Decoded::kIncomplete, 0, i};
    const unsigned char c = static_cast<unsigned char>(s[at + i]);
    // The offending byte is not counted, so decoding can resume on it: E2h 41h gives length 1.
    if (c < lo || c > hi) return {Decoded::kMalformed, 0, i};
    // Only the second byte's range depends on the lead.
    lo = 0x80;
    hi = 0xBF;
    u = (u << 6) | (c & 0x3F);
  }
  return {Decoded::kChar, u, n};
}

}  // namespace utf8
