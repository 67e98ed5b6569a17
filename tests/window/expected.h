#pragma once
// What the window must show, worked out apart from the window: the same
// program run on the headless host with the same keys, the card's state
// taken at each moment the program waits, drawn by the renderer and scaled
// to the window by nearest neighbour (each window dot takes the card dot
// under its centre), black around the 4:3 picture.
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/snapshot.h"
#include "tests/window/x_harness.h"

namespace expected {

// The keys of one stretch of typing, as xdotool sends them and as the BIOS
// gives them to getch.
struct Stroke {
  std::string text;  // typed with xdotool type, when not empty
  std::string keys;  // xdotool key names otherwise
  std::string terminalBytes;  // the same key as a terminal sends it
  std::vector<std::uint8_t> codes;
};
Stroke Text(const std::string& ascii);
Stroke Text(const std::string& utf8, const std::vector<std::uint8_t>& cp437, const std::string& terminal);
// Inline, so that tables of strokes in the tests are made after them.
inline const Stroke kEnter{"", "Return", "\r", {13}};
inline const Stroke kBackspace{"", "BackSpace", "\x7f", {8}};
inline const Stroke kLeft{"", "Left", "\x1b[D", {0, 75}};
inline const Stroke kUp{"", "Up", "\x1b[A", {0, 72}};
inline const Stroke kDown{"", "Down", "\x1b[B", {0, 80}};
inline const Stroke kSpace{"", "space", " ", {' '}};

using Batch = std::vector<Stroke>;

struct Run {
  std::vector<monitor::Snapshot> keyWaits;  // the state as the program asks for batch i; the last one after all
  std::vector<std::pair<unsigned, monitor::Snapshot>> delays;  // each wait's length and state
  monitor::Snapshot end;  // when the program has ended
  bool ended = false;
  int status = -1;
  const monitor::Snapshot* DelayOf(unsigned ms) const;
};

// `program` is "appgen" or "loader"; standard output on the screen or not.
Run Headless(const std::string& program, const std::vector<Batch>& batches, bool stdoutIsScreen = true);

struct Area {
  int x, y, width, height;
};

// The window's picture of a state, the cursor lit or dark; empty when the
// area does not fit the window.
xtest::Image InWindow(const monitor::Snapshot& shot, bool cursorLit, int windowWidth, int windowHeight,
                      const Area& area);

// The state's pictures in a window of this size: the cursor lit and, when
// the state has a cursor, dark; a screenshot must be one of them. None when
// the area does not fit the window (a screenshot from before a resize).
std::vector<xtest::Image> Pictures(const monitor::Snapshot& shot, int windowWidth, int windowHeight,
                                   const Area& area);
bool Shows(const xtest::Image& screenshot, const std::vector<xtest::Image>& pictures);

}  // namespace expected
