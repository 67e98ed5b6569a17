#pragma once
// Characters typed, read in the terminal's character set: UTF-8, code page
// 437 itself (a byte a character), or any other codeset through iconv.
#include <string>
#include <string_view>

#include "terminal/charset_output.h"

namespace terminal {

constexpr std::size_t kIncomplete = 0;

class KeyCharset {
 public:
  KeyCharset() : KeyCharset(Charset::kUtf8, "UTF-8") {}
  KeyCharset(Charset charset, const std::string& codeset);
  ~KeyCharset();
  KeyCharset(const KeyCharset&) = delete;
  KeyCharset& operator=(const KeyCharset&) = delete;

  // The character at `at` of `s`: its length in bytes (kIncomplete when cut
  // short) and its code point, or 0 when the bytes are no character.
  std::size_t Decode(std::string_view s, std::size_t at, char32_t& u) const;
  Charset charset() const { return charset_; }

 private:
  Charset charset_;
  void* iconv_ = nullptr;  // iconv_t from the codeset to UTF-32
};

// A letter and a combining accent (U+0300-U+0327) as one character; 0 when
// the two do not compose.
char32_t Compose(char32_t letter, char32_t mark);
// The letter composes with some accent.
bool TakesAccents(char32_t letter);

}  // namespace terminal
