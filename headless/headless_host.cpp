/*
 * Makes waits instant: Delay records and advances the virtual clock, while WaitForKey lets its
 * hook queue keys before giving up.
 */
#include "headless/headless_host.h"

#include <numeric>

namespace headless {

void HeadlessHost::Delay(unsigned ms) {
  if (onDelay) onDelay(ms);
  delays.push_back(ms);
  pc_.AdvanceClock(ms);
}

void HeadlessHost::WaitForKey() {
  ++keyWaits;
  if (onKeyWanted) onKeyWanted();
  if (pc_.keyboard().Empty()) throw NoMoreKeys{};
}

std::uint64_t HeadlessHost::TotalDelayMs() const {
  return std::accumulate(delays.begin(), delays.end(), std::uint64_t{0});
}

}  // namespace headless
