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

}  // namespace
