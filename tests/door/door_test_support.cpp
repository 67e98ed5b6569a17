/*
 * Supplies the door tests with scripted keystrokes, a user's sorted run folders and a cell-by-cell
 * check of the model's code page 437 bytes against the terminal's Unicode glyphs.
 */
#include "tests/door/door_test_support.h"

#include <iconv.h>

#include <algorithm>

namespace doortest {

std::string ArtistTyping() {
  const std::string enter = "\r", left = "\x1b[D";
  // The literal is split after \x82 because a hex escape would take the following "a" as another
  // digit.
  return "Tallx\x7fow" + enter + "TLX" + enter + "Jon %s%n" + enter + "Montr\x82" "al" + enter + "555" + enter + "123" +
         enter + "45678" + enter + enter + enter + enter + "a\tb" + enter + enter + "3 yearz" + left + "s" + enter +
         "ansi" + enter + std::string(40, 'x') + enter + "line one\nline two" + enter + "c2" + enter + enter;
}

std::vector<std::filesystem::path> RunsOf(const std::filesystem::path& data, long user) {
  std::vector<std::filesystem::path> runs;
  const std::filesystem::path folder = data / ("user-" + std::to_string(user));
  std::error_code ignored;
  // With the error code, a folder that cannot be opened gives the end iterator, so the list comes
  // back empty instead of an exception.
  for (const auto& e : std::filesystem::directory_iterator(folder, ignored)) runs.push_back(e.path());
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(runs.begin(), runs.end());
  return runs;
}

std::string Differences(const cterm::Model& model, const pty::VirtualTerminal& screen) {
  // Code page 437 to Unicode, by iconv's own table.
  static const std::vector<char32_t> table = [] {
    std::vector<char32_t> t(256, U'?');
    // Naming the byte order keeps iconv from writing a byte order mark, so the one character fills
    // out exactly: 82h gives U+00E9.
    iconv_t cd = iconv_open("UTF-32LE", "IBM437");
    for (int b = 0; b < 256; ++b) {
      char in = static_cast<char>(b);
      char32_t out = 0;
      char* ip = &in;
      char* op = reinterpret_cast<char*>(&out);
      std::size_t il = 1, ol = sizeof out;
      if (iconv(cd, &ip, &il, &op, &ol) != static_cast<std::size_t>(-1)) t[static_cast<std::size_t>(b)] = out;
    }
    iconv_close(cd);
    return t;
  }();
  std::string differ;
  for (int row = 0; row < cterm::Model::kRows; ++row)
    for (int column = 0; column < cterm::Model::kColumns; ++column) {
      const std::uint8_t b = model.At(column, row);
      // The table holds control codes for these bytes, not glyphs, so such cells are never
      // reported.
      if (b < 0x20 || b == 0x7f) continue;
      const char32_t shown = screen.At(column, row).glyph;
      // A blank and a full block drawn as a blank on its colour look alike.
      const bool same = shown == table[b] || (b == 0xDB && shown == U' ') || (b == ' ' && shown == U'\u2588');
      // Counted from zero: column 3 of row 5 adds "3,5 ".
      if (!same) differ += std::to_string(column) + "," + std::to_string(row) + " ";
    }
  return differ;
}

}  // namespace doortest
