#pragma once
// UTF-8, both ways, shared by the asset compiler, the terminal host and the
// terminal tests. Decoding is strict: only the shortest form of a code point
// from 0 to 10FFFFh outside the surrogates D800h-DFFFh is a character, so
// C0h, C1h and F5h-FFh never start one, and a lead byte limits the byte after
// it (E0h A0h-BFh, EDh 80h-9Fh, F0h 90h-BFh, F4h 80h-8Fh).
#include <cstddef>
#include <string>
#include <string_view>

namespace utf8 {

void Append(std::string& out, char32_t u);

struct Decoded {
  enum Status { kChar, kMalformed, kIncomplete };
  Status status;
  char32_t code;       // kChar only
  std::size_t length;  // bytes taken: the character, or a broken sequence's
                       // bytes up to the one that breaks it (at least 1)
};

// The character at `at` in `s` (`at` < `s.size()`). kIncomplete: the bytes
// so far begin a character but `s` ends before it does.
Decoded Decode(std::string_view s, std::size_t at);

}  // namespace utf8
