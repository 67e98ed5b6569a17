/*
 * Turns a key script into timed keys in one pass. Words splits a line, then ParseKeyScript settles
 * its time and adds one key for a named key or one for each character of a quoted text. The time
 * of the line before is carried along, both as the base for +MS and to keep the keys in order. The
 * first mistake ends the parse through Fail, so a caller gets a whole script or an exception.
 */
#include "tools/share/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <map>
#include <sstream>
#include <stdexcept>

namespace share {

namespace {

struct KeyName {
  bool extended;
  std::uint8_t code;
};

// The BIOS's scan codes for the keys that have no character.
const std::map<std::string, KeyName>& Names() {
  // The names are in lower case because words are looked up through Lower.
  static const std::map<std::string, KeyName> names = {
      {"enter", {false, 13}}, {"esc", {false, 27}},   {"space", {false, ' '}}, {"tab", {false, 9}},
      {"backspace", {false, 8}}, {"up", {true, 72}},   {"down", {true, 80}},    {"left", {true, 75}},
      {"right", {true, 77}},  {"home", {true, 71}},   {"end", {true, 79}},     {"pgup", {true, 73}},
      {"pgdn", {true, 81}},   {"f1", {true, 59}},     {"f2", {true, 60}},      {"f3", {true, 61}},
      {"f4", {true, 62}},     {"f5", {true, 63}},     {"f6", {true, 64}},      {"f7", {true, 65}},
      {"f8", {true, 66}},     {"f9", {true, 67}},     {"f10", {true, 68}}};
  return names;
}

std::string Lower(std::string s) {
  // tolower is undefined for negative values, which a plain char above 0x7f may be, hence the
  // cast.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

[[noreturn]] void Fail(int line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

constexpr std::int64_t kLongestMs = 24LL * 60 * 60 * 1000;

// A line's words: a "text" in quotes is one (quotes kept), a # outside
// quotes ends the line.
std::vector<std::string> Words(const std::string& line, int number) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(" \t\r", at)) != std::string::npos && line[at] != '#') {
    std::size_t end;
    if (line[at] == '"') {
      const std::size_t close = line.find('"', at + 1);
      if (close == std::string::npos) Fail(number, "a text without its closing quote");
      end = close + 1;
    } else {
      // A quote or a # also ends a bare word, so Enter"a" is two words. At the end of the line the
      // search finds nothing, and min turns that into the line's length.
      end = std::min(line.find_first_of(" \t\r#\"", at), line.size());
    }
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace

KeyScript ParseKeyScript(const std::string& text) {
  KeyScript script;
  std::istringstream in(text);
  std::string line;
  std::int64_t last = 0;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::vector<std::string> words = Words(line, number);
    if (words.empty()) continue;
    std::string time = words[0];
    const bool relative = time.starts_with('+');
    if (relative) time.erase(0, 1);
    std::int64_t ms = 0;
    const auto [ptr, ec] = std::from_chars(time.data(), time.data() + time.size(), ms);
    // from_chars stops at the first character it can't use, so ptr must have reached the end: 5x
    // is refused. It takes no plus sign either, so ++5 fails.
    if (time.empty() || ec != std::errc() || ptr != time.data() + time.size() || ms < 0 || ms > kLongestMs)
      Fail(number, "'" + words[0] + "' is no time in milliseconds (up to a day)");
    // Both terms are at most a day by now, so the sum can't overflow; after a line at 1000, +500
    // means 1500.
    if (relative) ms += last;
    if (ms < last) Fail(number, "the time goes back");
    if (ms > kLongestMs) Fail(number, "a time past a day");
    // Blank and comment lines were skipped above, so they may still follow the stop.
    if (script.endMs) Fail(number, "a line after the stop");
    if (words.size() == 1) Fail(number, "a time without keys");
    last = ms;
    for (std::size_t w = 1; w < words.size(); ++w) {
      const std::string& word = words[w];
      if (word.starts_with('"')) {
        // The bounds leave out the two quotes; an empty text counts as a word but types nothing.
        for (std::size_t i = 1; i + 1 < word.size(); ++i) {
          const auto c = static_cast<unsigned char>(word[i]);
          if (c < 0x20 || c > 0x7e) Fail(number, "a text may hold printable ASCII only");
          script.keys.push_back({ms, false, c});
        }
      } else if (Lower(word) == "stop") {
        script.endMs = ms;
      } else if (const auto found = Names().find(Lower(word)); found != Names().end()) {
        script.keys.push_back({ms, found->second.extended, found->second.code});
      } else {
        Fail(number, "unknown key '" + word + "'");
      }
    }
  }
  return script;
}

}  // namespace share
