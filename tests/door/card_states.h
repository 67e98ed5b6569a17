#pragma once
// What the card shows at every wait of a program run on the headless host,
// drawn by the renderer and taken as CTerm's cells draw it: 640x400, the 8
// dots of each cell left of the ninth the VGA adds (its line-graphics copy
// or a blank), for matching with the picture a CTerm caller sees.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace doortest {

using Picture = std::vector<std::uint8_t>;  // 640x400 RGB

class CardStates {
 public:
  // Runs `entry` until its first wait for a key or its end (the state there
  // is the last), keeping each state at a wait that looks otherwise than
  // the one before.
  CardStates(void (*entry)(), const std::string& folder);

  int Count() const { return static_cast<int>(states_.size()); }
  Picture PictureOf(int state) const;
  // The state's 2000 character codes row by row, then their 2000
  // attributes (for a report of where a picture differs).
  std::string Text(int state) const;
  // The first state from `from` on whose picture is `p`, or -1.
  int Find(const Picture& p, int from) const;

 private:
  struct State {
    std::vector<std::uint8_t> cells, palette, dac;
    int font;  // into fonts_
  };
  void Keep(State s);

  std::vector<State> states_;
  std::vector<std::vector<std::uint8_t>> fonts_;
  std::unordered_multimap<std::uint64_t, int> byHash_;
  std::uint64_t lastHash_ = 0;
};

std::uint64_t HashOf(const Picture& p);

}  // namespace doortest
