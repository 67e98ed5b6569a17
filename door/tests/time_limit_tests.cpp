/*
 * Drives TimeLimit with made-up times, so no test waits. At changes the warning flags, so the
 * order of the calls matters.
 */
#include "door/time_limit.h"

#include <gtest/gtest.h>

namespace door {
namespace {

constexpr std::int64_t kMin = 60'000'000'000;
using Step = TimeLimit::Step;

TEST(TimeLimit, WarnsOnceAMinuteAheadThenEnds) {
  TimeLimit t(1000, 3 * kMin, TimeLimit::kNoLimit);
  EXPECT_EQ(t.NextNs(), 1000 + 2 * kMin);
  EXPECT_EQ(t.At(1000 + 2 * kMin - 1), Step::kNone);
  EXPECT_EQ(t.At(1000 + 2 * kMin), Step::kWarnStay);
  // The warning is spent, so NextNs moves on to the end itself.
  EXPECT_EQ(t.At(1000 + 2 * kMin + 5), Step::kNone);
  EXPECT_EQ(t.NextNs(), 1000 + 3 * kMin);
  EXPECT_EQ(t.At(1000 + 3 * kMin), Step::kEndStay);
  EXPECT_EQ(t.At(1000 + 4 * kMin), Step::kEndStay);
}

TEST(TimeLimit, AKeyStartsTheIdleCountAgain) {
  TimeLimit t(0, TimeLimit::kNoLimit, 2 * kMin);
  EXPECT_EQ(t.At(kMin), Step::kWarnIdle);
  // The key puts the end at 3 minutes and 1 ns, so the warning is due again at 2 minutes and 1 ns.
  t.Key(kMin + 1);
  EXPECT_EQ(t.At(2 * kMin), Step::kNone);
  EXPECT_EQ(t.NextNs(), 2 * kMin + 1);
  EXPECT_EQ(t.At(2 * kMin + 1), Step::kWarnIdle);
  EXPECT_EQ(t.At(3 * kMin + 1), Step::kEndIdle);
}

TEST(TimeLimit, NoLimitsSayNothing) {
  TimeLimit t(0, TimeLimit::kNoLimit, TimeLimit::kNoLimit);
  EXPECT_EQ(t.NextNs(), TimeLimit::kNoLimit);
  EXPECT_EQ(t.At(100 * kMin), Step::kNone);
}

// The warning would fall half a minute before the start, so it is already due at time 0.
TEST(TimeLimit, LessThanAMinuteLeftWarnsAtOnce) {
  TimeLimit t(0, kMin / 2, TimeLimit::kNoLimit);
  EXPECT_EQ(t.At(0), Step::kWarnStay);
  EXPECT_EQ(t.At(kMin / 2), Step::kEndStay);
}

}  // namespace
}  // namespace door
