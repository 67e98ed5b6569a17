/*
 * Runs the marquee effect on a test machine and compares what row 18 shows with strings built
 * apart from the loader's own buffers. A hook on the delay call samples the row at every wait, so
 * the scroll is checked frame by frame. The window's start and end are checked too: they move on
 * by one per step, carry over between calls and begin afresh in each program run.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "dos/console.h"
#include "dos/tests/fixture.h"
#include "loader/effects.h"
#include "loader/tables.h"
#include "loader/tests/expected.h"

namespace {
using namespace loader;

struct MarqueeCase {
  const char* name;
  const char (&buffer)[kMarqueeSize];
  std::string expected;
  char column51AtStep50;  // position 81: the first zero after the text, or a space
};

// Position 81 follows from the lengths: 31 + 18 + 32 and 31 + 13 + 37 both fill positions 0-80,
// while 31 + 17 + 37 reaches position 84.
const MarqueeCase kMarquees[] = {
    {"sysopText", sysopText, expected::Sysop(), '\0'},
    {"remoteText", remoteText, expected::Remote(), '\0'},
    {"msgCoText", msgCoText, expected::MsgCo(), ' '},
};

struct Marquee : ProgramFixture, ::testing::Test {
  // What columns 20-51 of row 18 show after each of the marquee's 50 steps: a
  // step's print stands until the next step's wait, the last one to the end.
  std::vector<std::string> Steps(const char (&buffer)[kMarqueeSize], bool resetFirst = true) {
    std::vector<std::string> seen;
    host.delays.clear();
    host.onDelay = [&](unsigned) { seen.push_back(Row(18, 20, 51)); };
    Exec([&] {
      if (!resetFirst) ScrollMarquee(buffer);
      seen.clear();
      host.delays.clear();
      ScrollMarquee(buffer);
    });
    // Step 50 has no wait after it, so its row is read once the run is over: 50 waits and this
    // make 51 samples, of which the first is dropped.
    seen.push_back(Row(18, 20, 51));
    seen.erase(seen.begin());  // the row before step 1
    return seen;
  }
};

TEST_F(Marquee, BuffersHoldTheStaffLineThenZeros) {
  for (const MarqueeCase& c : kMarquees)
    EXPECT_EQ(std::string(c.buffer, kMarqueeSize), c.expected) << c.name;
}

TEST_F(Marquee, StepKShowsPositionsKToKPlus31) {
  for (const MarqueeCase& c : kMarquees) {
    const auto steps = Steps(c.buffer);
    ASSERT_EQ(steps.size(), 50u) << c.name;
    for (int k = 1; k <= 50; ++k) EXPECT_EQ(steps[k - 1], c.expected.substr(k, 32)) << c.name << " step " << k;
    EXPECT_EQ(steps[49][31], c.column51AtStep50) << c.name;
    EXPECT_EQ(host.delays, std::vector<unsigned>(50, 39)) << c.name;
    EXPECT_EQ(windowStart, 50);
    EXPECT_EQ(windowEnd, 82);
  }
}

TEST_F(Marquee, WindowIsNotResetBetweenCalls) {
  const auto steps = Steps(sysopText, /*resetFirst=*/false);
  EXPECT_EQ(steps[0], expected::Sysop().substr(51, 32));
  EXPECT_EQ(windowStart, 100);
  EXPECT_EQ(windowEnd, 132);
}

TEST_F(Marquee, WindowStartsAt0And32InEveryRun) {
  Exec([] { ScrollMarquee(msgCoText); });
  Exec([] {
    EXPECT_EQ(windowStart, 0);
    EXPECT_EQ(windowEnd, 32);
  });
}

}  // namespace
