/*
 * Checks the arithmetic that ties nanosecond moments to refresh numbers at seventy a second. The
 * tables sit on the boundaries where rounding shows, such as the nanosecond before and after a
 * refresh starts. The same numbering then serves for spans of time and for the cursor's blink, so
 * a shift by one in the basic conversions would show in those tests too.
 */
#include <gtest/gtest.h>

#include "monitor/refresh.h"

namespace {
using namespace monitor;

constexpr std::int64_t kMs = 1'000'000;

// Refresh n starts at n * 14.285714... ms; the first whole nanosecond at or
// after it is taken.
TEST(Refresh, StartsAtSeventyAsecond) {
  // Seven refreshes take exactly 100 ms, so multiples of 7 fall on whole nanoseconds and the
  // others are rounded up. The last row catches a period rounded before multiplying: 252,000
  // refreshes of 14'285'715 ns would end 180,000 ns late.
  const struct {
    std::int64_t n, ns;
  } cases[] = {
      {0, 0},           {1, 14'285'715},     {2, 28'571'429},       {6, 85'714'286},
      {7, 100'000'000}, {69, 985'714'286},   {70, 1'000'000'000},   {71, 1'014'285'715},
      {70 * 3600, 3600 * kNsPerSecond},  // an hour on
  };
  for (const auto& c : cases) EXPECT_EQ(RefreshStartNs(c.n), c.ns) << "refresh " << c.n;
}

// A moment that is exactly a start counts as that refresh, 100'000'000 giving 7, while one
// nanosecond later gives 8. Moments before zero give refresh 0.
TEST(Refresh, FirstRefreshAtOrAfterAMoment) {
  const struct {
    std::int64_t ns, n;
  } cases[] = {
      {0, 0},          {1, 1},          {14'285'714, 1},   {14'285'715, 2},  {99'999'999, 7},
      {100'000'000, 7}, {100'000'001, 8}, {1'000'000'000, 70}, {-5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstRefreshAtOrAfter(c.ns), c.n) << c.ns << " ns";
}

TEST(Refresh, TheRefreshUnderWayAtAMoment) {
  const struct {
    std::int64_t ns, n;
  } cases[] = {
      {0, 0}, {14'285'714, 0}, {14'285'715, 1}, {99'999'999, 6}, {100'000'000, 7}, {1'000'000'000, 70}, {-5, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(RefreshAt(c.ns), c.n) << c.ns << " ns";
  // The round trip depends on starts being rounded up: 14'285'714 ns, refresh 1 rounded down,
  // still lies in refresh 0.
  for (std::int64_t n = 0; n < 200; ++n) EXPECT_EQ(RefreshAt(RefreshStartNs(n)), n) << "refresh " << n;
}

// A state held from `fromMs` for `ms` is seen by the refreshes starting in
// that span; refresh starts at 0, 14.29, 28.57, 42.86, 57.14, 71.43, 85.71,
// 100 ms.
TEST(Refresh, AStateIsSeenByTheRefreshesItLastsAcross) {
  const struct {
    std::int64_t fromMs, ms, first, end;
    const char* what;
  } cases[] = {
      {0, 5, 0, 1, "held at the first refresh"},
      {5, 5, 1, 1, "begins and ends between two refreshes: never seen"},
      {10, 5, 1, 2, "lasts across 14.29 ms"},
      {14, 1, 1, 2, "one millisecond, across a refresh"},
      {90, 10, 7, 7, "ends exactly as refresh 7 starts: the next state is seen there"},
      {100, 1, 7, 8, "begins exactly as refresh 7 starts"},
      {0, 100, 0, 7, "seven refreshes in 100 ms"},
      {0, 1000, 0, 70, "seventy in a second"},
      {100, 0, 7, 7, "no time at all"},
  };
  for (const auto& c : cases) {
    // The span is half open, so a refresh starting just as the state ends belongs to the next
    // state. When nothing falls inside, `first` still names the next refresh: 5 to 10 ms gives
    // first 1 and count 0.
    const RefreshSpan span = RefreshesDuring(c.fromMs * kMs, c.ms * kMs);
    EXPECT_EQ(span.first, c.first) << c.what;
    EXPECT_EQ(span.Count(), c.end - c.first) << c.what;
  }
}

TEST(Refresh, CursorBlinksEightRefreshesLitEightDark) {
  for (std::int64_t n = 0; n < 64; ++n) {
    const bool lit = n % 16 < 8;
    EXPECT_EQ(CursorLit(n), lit) << "refresh " << n;
    // The edge is strictly later than `n`: 7 gives 8, but 8 gives 16.
    EXPECT_EQ(NextBlinkEdge(n), (n / 8 + 1) * 8) << "refresh " << n;
  }
}

}  // namespace
