#pragma once
// The one clock every host's waits run on: CLOCK_MONOTONIC, which neither
// jumps with the wall clock nor stops while the machine is suspended less
// than the process is. A host's clock counts nanoseconds from the host's
// start, so that the card's refresh n starts at n * 1000/70 ms of it; the
// web page has its own monotonic clock (performance.now()) and brings it
// through the same interface. Read on the program's thread only.
#include <cstdint>
#include <ctime>

#include "monitor/refresh.h"

namespace host {

using monitor::kNsPerMs;
using monitor::kNsPerSecond;

// CLOCK_MONOTONIC in nanoseconds; async-signal-safe (clock_gettime alone).
std::int64_t MonotonicNs();
// The same instant as clock_nanosleep, ppoll and sigtimedwait take it.
timespec ToTimespec(std::int64_t ns);

class Clock {
 public:
  virtual ~Clock() = default;
  // Nanoseconds since the host started.
  virtual std::int64_t NowNs() const = 0;
};

class MonotonicClock : public Clock {
 public:
  MonotonicClock() : startNs_(MonotonicNs()) {}
  std::int64_t NowNs() const override { return MonotonicNs() - startNs_; }
  // A moment of this clock as CLOCK_MONOTONIC has it, for an absolute sleep.
  timespec Absolute(std::int64_t ns) const { return ToTimespec(startNs_ + ns); }

 private:
  std::int64_t startNs_;
};

}  // namespace host
