#pragma once
// The monotonic clock the host's waits run on, in timespecs.
#include <ctime>

namespace terminal {

inline constexpr long kNs = 1'000'000'000L;

inline timespec Now() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t;
}

inline timespec Plus(timespec t, long ns) {
  t.tv_nsec += ns % kNs;
  t.tv_sec += ns / kNs;
  if (t.tv_nsec >= kNs) {
    t.tv_nsec -= kNs;
    ++t.tv_sec;
  }
  return t;
}

inline long long Between(const timespec& from, const timespec& to) {
  return (static_cast<long long>(to.tv_sec) - from.tv_sec) * kNs + (to.tv_nsec - from.tv_nsec);
}

}  // namespace terminal
