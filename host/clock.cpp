/*
 * Converts between timespec and a single nanosecond count.
 */
#include "host/clock.h"

namespace host {

std::int64_t MonotonicNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * kNsPerSecond + t.tv_nsec;
}

timespec ToTimespec(std::int64_t ns) {
  // A negative count would leave a negative tv_nsec, which is not valid.
  if (ns < 0) ns = 0;
  return {static_cast<time_t>(ns / kNsPerSecond), static_cast<long>(ns % kNsPerSecond)};
}

}  // namespace host
