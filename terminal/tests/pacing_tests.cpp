#include "terminal/pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Wait {
  unsigned ms;
  bool changed;
};

// Which of a run of waits send a frame, the program clock advancing by each.
std::vector<bool> Frames(const std::vector<Wait>& waits) {
  terminal::PacingState s;
  std::uint64_t now = 0;
  std::vector<bool> sent;
  for (const Wait& w : waits) {
    sent.push_back(terminal::SendBeforeWait(s, now, w.ms, w.changed));
    now += w.ms;
  }
  return sent;
}

TEST(Pacing, WhichWaitsSendAFrame) {
  const struct {
    const char* name;
    std::vector<Wait> waits;
    std::vector<bool> frames;
  } cases[] = {
      {"12 ms fly-in frames all go out",
       {{12, true}, {12, true}, {12, true}, {12, true}},
       {true, true, true, true}},
      {"4 ms fade steps merged to one frame per 10 ms",
       {{4, true}, {4, true}, {4, true}, {4, true}, {4, true}, {4, true}, {4, true}},
       {true, false, false, true, false, false, true}},
      {"the state before a long wait always goes out",
       {{5, true}, {5, true}, {500, true}},
       {true, false, true}},
      {"an unchanged state sends nothing",
       {{100, true}, {100, false}, {5, false}},
       {true, false, false}},
      {"a state held 10 ms over short waits goes out",
       {{4, true}, {5, true}, {5, false}, {1, true}},
       {true, false, true, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(Frames(c.waits), c.frames) << c.name;
}

TEST(Pacing, NoMoreThanOneFramePerTenMillisecondsOfFastChanges) {
  std::vector<Wait> fade(256, Wait{4, true});  // 64 steps in and out, twice
  int frames = 0;
  for (bool f : Frames(fade)) frames += f;
  // 1024 ms of changes every 4 ms: a frame each 12 ms.
  EXPECT_EQ(frames, 86);
}

// The plan tells a changed state from an unchanged one by what it last saw,
// at a wait or in a frame that went out anyway.
TEST(FramePlan, AStateCountsAsChangedOnlyAgainstTheLastOneSeen) {
  terminal::Screen blank, lettered;
  lettered.cells[0].glyph = U'A';
  terminal::FramePlan plan;
  plan.Sending(blank, 0);                     // the start
  EXPECT_FALSE(plan.AtWait(blank, 0, 100));   // the same state: no frame
  EXPECT_TRUE(plan.AtWait(lettered, 100, 100));
  EXPECT_FALSE(plan.AtWait(lettered, 200, 100));
  EXPECT_TRUE(plan.AtWait(blank, 300, 4));
  EXPECT_FALSE(plan.AtWait(lettered, 304, 4));  // changed, 4 ms after the last frame...
  EXPECT_FALSE(plan.AtWait(lettered, 308, 4));  // ...and unchanged since, 8 ms after it
  EXPECT_TRUE(plan.AtWait(lettered, 312, 4));   // still waiting to be seen, 12 ms after it
  plan.Sending(blank, 316);                     // a key wait shows this one
  EXPECT_FALSE(plan.AtWait(blank, 316, 100));
}

}  // namespace
