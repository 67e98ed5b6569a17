/*
 * Reads typed characters out of a byte string and joins plain letters with combining accents.
 * Decode passes ASCII straight through, then goes by character set: the UTF-8 decoder, one byte at
 * a time, or iconv on ever longer prefixes. A character cut short comes back as kIncomplete, so
 * the caller can keep its bytes and retry. Compose and TakesAccents search the same table and so
 * agree on which letters combine.
 */
#include "terminal/key_charset.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "render/utf8.h"

namespace terminal {
namespace {

// The letters each accent composes with, and what they make, in one order.
struct Accent {
  char32_t mark;
  const char* letters;
  const char32_t* composed;
};
const Accent kAccents[] = {
    {0x0300, "AEIOUaeiou", U"ÀÈÌÒÙàèìòù"},
    {0x0301, "AEIOUYaeiouy", U"ÁÉÍÓÚÝáéíóúý"},
    {0x0302, "AEIOUaeiou", U"ÂÊÎÔÛâêîôû"},
    {0x0303, "ANOano", U"ÃÑÕãñõ"},
    {0x0308, "AEIOUaeiouy", U"ÄËÏÖÜäëïöüÿ"},
    {0x030A, "Aa", U"Åå"},
    {0x0327, "Cc", U"Çç"},
};

}  // namespace

char32_t Compose(char32_t letter, char32_t mark) {
  for (const Accent& a : kAccents) {
    if (a.mark != mark) continue;
    // 'N' with mark 0x0303 is found at index 1 of "ANOano" and gives Ñ, index 1 of the composed
    // string.
    for (std::size_t i = 0; a.letters[i]; ++i)
      if (static_cast<char32_t>(a.letters[i]) == letter) return a.composed[i];
  }
  return 0;
}

bool TakesAccents(char32_t letter) {
  for (const Accent& a : kAccents)
    for (std::size_t i = 0; a.letters[i]; ++i)
      if (static_cast<char32_t>(a.letters[i]) == letter) return true;
  return false;
}

KeyCharset::KeyCharset(Charset charset, const std::string& codeset) : charset_(charset) {
  if (charset_ != Charset::kOther) return;
  iconv_t cd = iconv_open("UTF-32LE", codeset.c_str());
  // iconv_open signals failure with -1, not null. iconv_ then stays null, and Decode skips each
  // byte from 80h up as no character.
  if (cd != reinterpret_cast<iconv_t>(-1)) iconv_ = cd;
}

KeyCharset::~KeyCharset() {
  if (iconv_) iconv_close(static_cast<iconv_t>(iconv_));
}

std::size_t KeyCharset::Decode(std::string_view s, std::size_t at, char32_t& u) const {
  const unsigned char lead = static_cast<unsigned char>(s[at]);
  u = 0;
  if (lead < 0x80) {
    u = lead;
    return 1;
  }
  if (charset_ == Charset::kUtf8) {
    // A broken sequence's bytes are taken as one and give no key.
    const utf8::Decoded d = utf8::Decode(s, at);
    if (d.status == utf8::Decoded::kIncomplete) return kIncomplete;
    if (d.status == utf8::Decoded::kChar) u = d.code;
    return d.length;
  }
  if (charset_ == Charset::kCp437 || !iconv_) return 1;
  // The shortest run of bytes from `at` that makes a character.
  for (std::size_t n = 1; n <= 4; ++n) {
    if (at + n > s.size()) return kIncomplete;
    char in[4];
    std::memcpy(in, s.data() + at, n);
    char32_t out[2];
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    std::size_t inLeft = n, outLeft = sizeof out;
    // Puts the converter back in its initial state, so an earlier, shorter try cannot affect this
    // one.
    iconv(static_cast<iconv_t>(iconv_), nullptr, nullptr, nullptr, nullptr);
    const std::size_t r = iconv(static_cast<iconv_t>(iconv_), &inPtr, &inLeft, &outPtr, &outLeft);
    if (r != static_cast<std::size_t>(-1) && outPtr != reinterpret_cast<char*>(out)) {
      u = out[0];
      return n;
    }
    // EILSEQ means more bytes cannot help; a merely incomplete prefix fails with EINVAL and is
    // tried one byte longer.
    if (r == static_cast<std::size_t>(-1) && errno == EILSEQ) return 1;
  }
  return 1;
}

}  // namespace terminal
