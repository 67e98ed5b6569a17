#include "monitor/refresh.h"

namespace monitor {
namespace {
// Ceiling of a / b for a >= 0, b > 0. Callers split their clock into whole
// seconds and the rest first, so that no product can overflow.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return a / b + (a % b != 0 ? 1 : 0); }
}  // namespace

std::int64_t RefreshStartNs(std::int64_t n) {
  // n * 10^9 / 70, rounded up, computed as whole seconds plus the rest.
  const std::int64_t seconds = n / kRefreshHz;
  const std::int64_t rest = n % kRefreshHz;
  return seconds * kNsPerSecond + CeilDiv(rest * kNsPerSecond, kRefreshHz);
}

std::int64_t FirstRefreshAtOrAfter(std::int64_t ns) {
  if (ns <= 0) return 0;
  const std::int64_t seconds = ns / kNsPerSecond;
  const std::int64_t rest = ns % kNsPerSecond;
  return seconds * kRefreshHz + CeilDiv(rest * kRefreshHz, kNsPerSecond);
}

std::int64_t RefreshAt(std::int64_t ns) {
  if (ns <= 0) return 0;
  return ns / kNsPerSecond * kRefreshHz + ns % kNsPerSecond * kRefreshHz / kNsPerSecond;
}

RefreshSpan RefreshesDuring(std::int64_t fromNs, std::int64_t durationNs) {
  RefreshSpan span;
  span.first = FirstRefreshAtOrAfter(fromNs);
  span.end = durationNs <= 0 ? span.first : FirstRefreshAtOrAfter(fromNs + durationNs);
  return span;
}

}  // namespace monitor
