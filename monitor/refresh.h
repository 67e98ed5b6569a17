#pragma once
// The card's refresh on a host's clock. The VGA scans the 400-line text mode
// out 70 times a second; refresh n starts at n * 1000/70 ms after the host
// started its clock, and shows what the card's registers and memory hold at
// that moment. A state the program holds over [from, from + duration) is
// therefore seen by exactly the refreshes that start inside that span: one
// that lasts across a refresh start is shown, one that begins and ends
// between two is never seen.
//
// The cursor blinks on the card's own frame counter: lit for 8 refreshes,
// dark for the next 8.
#include <cstdint>
#include <limits>

namespace monitor {

constexpr int kRefreshHz = 70;
constexpr int kBlinkRefreshes = 8;
constexpr std::int64_t kNsPerSecond = 1'000'000'000;
constexpr std::int64_t kNsPerMs = 1'000'000;
constexpr std::int64_t kNever = std::numeric_limits<std::int64_t>::max();

// The first nanosecond at or after the start of refresh n.
std::int64_t RefreshStartNs(std::int64_t n);
// The first refresh that starts at or after `ns`.
std::int64_t FirstRefreshAtOrAfter(std::int64_t ns);
// The refresh under way at `ns`: the last one that started at or before it.
std::int64_t RefreshAt(std::int64_t ns);

// The refreshes [first, end) that start within [fromNs, fromNs + durationNs).
struct RefreshSpan {
  std::int64_t first = 0;
  std::int64_t end = 0;
  bool Empty() const { return end <= first; }
  std::int64_t Count() const { return Empty() ? 0 : end - first; }
};
RefreshSpan RefreshesDuring(std::int64_t fromNs, std::int64_t durationNs);

// The cursor's blink phase at refresh n.
inline bool CursorLit(std::int64_t n) { return (n / kBlinkRefreshes) % 2 == 0; }
// The first refresh after n at which the blink phase turns.
inline std::int64_t NextBlinkEdge(std::int64_t n) { return (n / kBlinkRefreshes + 1) * kBlinkRefreshes; }

}  // namespace monitor
