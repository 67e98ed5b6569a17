#pragma once
// A program's run as the screen showed it: every state the program held, in
// order, each with how long it was held. The state the machine is in just
// before a wait is what stays on the screen for the wait's length.
#include <cstdint>
#include <vector>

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

}  // namespace pictures
