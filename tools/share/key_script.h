#pragma once
// A scripted session's keys, each at a moment of the run. One line a moment:
//
//   TIME KEY...     # a comment
//
// TIME is milliseconds from the start of the run, or +MS after the line
// before; the times never go back. A KEY is a name (Enter, Esc, Space, Tab,
// Backspace, Up, Down, Left, Right, Home, End, PgUp, PgDn, F1-F10) or a text in
// double quotes, its characters typed one after another; every key of a line
// comes at its time; a # outside quotes starts a comment. A last line
// "TIME stop" ends the recording at TIME, should the program be waiting for
// a key then. Times go up to a day.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace share {

struct ScriptedKey {
  std::int64_t atMs = 0;
  bool extended = false;  // a key with no character: 0 and the scan code
  std::uint8_t code = 0;  // the character, or the scan code when extended
};

struct KeyScript {
  std::vector<ScriptedKey> keys;  // in time order
  std::optional<std::int64_t> endMs;
};

// The script in `text`; throws std::runtime_error "LINE: what is wrong".
KeyScript ParseKeyScript(const std::string& text);

}  // namespace share
