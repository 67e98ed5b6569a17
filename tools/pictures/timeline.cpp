/*
 * Merges equal neighbouring screens into one state, adding up their times.
 */
#include "tools/pictures/timeline.h"

namespace pictures {

void Timeline::Hold(const monitor::Snapshot& shot, std::uint64_t ms) {
  // Only the last state is compared: A, B, A stays three.
  if (!states.empty() && states.back().shot == shot) {
    states.back().ms += ms;
    return;
  }
  states.push_back({shot, ms});
}

std::uint64_t Timeline::TotalMs() const {
  std::uint64_t total = 0;
  for (const auto& s : states) total += s.ms;
  return total;
}

}  // namespace pictures
