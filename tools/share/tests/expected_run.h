#pragma once
// What a run must show, worked out apart from the recorder: the program on
// the headless host, its clock kept here from the waits it asked for and
// the scripted keys' times, each state noted with the moment it began. The
// monitor shows at refresh n the state held when the refresh starts.
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/snapshot.h"

namespace sharetest {

struct TimedKey {
  std::int64_t atMs;
  bool extended;
  std::uint8_t code;
};

struct ExpectedRun {
  struct State {
    std::int64_t fromNs;
    monitor::Snapshot shot;
  };
  std::vector<State> states;  // in time order
  std::int64_t endNs = 0;     // when the program ended (or the script stopped it)

  // The state refresh n shows; the last one from the end on.
  const monitor::Snapshot& At(std::int64_t n) const;
  // The picture of refresh n, the cursor in its blink phase.
  std::vector<std::uint8_t> PictureAt(std::int64_t n) const;
};

// `keys` come only while the program waits for a key, each at its time;
// with none left, the run stops at `stopMs` (or at once).
ExpectedRun RunExpected(const std::string& program, const std::vector<TimedKey>& keys, std::int64_t stopMs = -1);

}  // namespace sharetest
