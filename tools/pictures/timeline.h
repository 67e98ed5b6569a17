#pragma once
// A program's run as the screen showed it: every state the program held, in
// order, each with how long it was held. The headless host calls onDelay with
// the machine as the program left it just before each wait, so the state at
// that moment is what stays on the screen for the wait's length.
#include <cstdint>
#include <vector>

#include "headless/headless_host.h"
#include "monitor/snapshot.h"

namespace pictures {

struct HeldState {
  monitor::Snapshot shot;
  std::uint64_t ms = 0;
};

class Timeline {
 public:
  // A state held for ms; a state equal to the one before only lengthens it.
  void Hold(const monitor::Snapshot& shot, std::uint64_t ms);
  std::uint64_t TotalMs() const;

  std::vector<HeldState> states;
};

// Records every wait of the run into timeline (the host's onDelay is taken).
void RecordWaits(headless::HeadlessHost& host, const machine::Machine& pc, Timeline& timeline);

}  // namespace pictures
