#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "machine/machine.h"
#include "monitor/monitor.h"
#include "render/text_mode.h"

namespace {
using namespace monitor;

constexpr std::int64_t kMs = 1'000'000;

struct Pixel {
  int r, g, b;
  bool operator==(const Pixel&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Pixel& p) { return os << "(" << p.r << "," << p.g << "," << p.b << ")"; }

Pixel At(const Picture& rgb, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * 720 + x) * 3;
  return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// Sets DAC register `reg` to one grey level through the ports, as a fade does.
void SetGrey(machine::Machine& pc, int reg, int level) {
  pc.Out(0x3C8, static_cast<std::uint8_t>(reg));
  for (int c = 0; c < 3; ++c) pc.Out(0x3C9, static_cast<std::uint8_t>(level));
}

// A program on a virtual clock: each step changes the machine, then waits.
struct Program {
  machine::Machine pc;
  Monitor monitor;
  std::int64_t clockNs = 0;  // the host's clock, moved by the waits alone
  std::int64_t programNs = 0;
  struct Frame {
    std::int64_t refresh;
    Picture picture;
  };
  std::vector<Frame> frames;

  bool WaitUntil(std::int64_t ns) {
    if (ns == kNever) return false;  // nobody types: a key wait ends here
    if (ns > clockNs) clockNs = ns;
    return true;
  }
  void Wait(std::int64_t ms) {
    ShowUntil(
        monitor, pc, programNs, programNs + ms * kMs, [this](std::int64_t ns) { return WaitUntil(ns); },
        [this](const Picture& p) { frames.push_back({RefreshAt(clockNs), p}); });
    programNs += ms * kMs;
  }
};

// The grey of the full block at column 1, row 1 in each frame.
std::vector<int> GreysOf(const Program& run) {
  std::vector<int> greys;
  for (const auto& f : run.frames) greys.push_back(At(f.picture, 4, 4).r);
  return greys;
}

void FullBlockInColour15(machine::Machine& pc) {
  pc.MemWrite(machine::Machine::kTextBase, 0xDB);
  pc.MemWrite(machine::Machine::kTextBase + 1, 0x0F);
  pc.SetCursorVisible(false);
}

// A fade of 16 steps of 4 ms (DAC register 63, the one colour 15 shows, at
// levels 0, 4, 8 ... 60), then the last level held. Refreshes start at 0,
// 14.29, 28.57, 42.86, 57.14, 71.43 ms: they see the steps that hold at
// those moments, 0-4, 12-16, 28-32, 40-44, 56-60 ms, and then level 63.
TEST(Monitor, AFadeShowsTheStepsThatLastAcrossARefresh) {
  Program run;
  FullBlockInColour15(run.pc);
  for (int step = 0; step < 16; ++step) {
    SetGrey(run.pc, 63, step * 4);
    run.Wait(4);
  }
  SetGrey(run.pc, 63, 63);
  run.Wait(100);
  // Six-bit levels 0, 12, 28, 40, 56, 63 widened to eight bits: (v << 2) | (v >> 4).
  EXPECT_EQ(GreysOf(run), (std::vector<int>{0, 48, 113, 162, 227, 255}));
  std::vector<std::int64_t> refreshes;
  for (const auto& f : run.frames) refreshes.push_back(f.refresh);
  EXPECT_EQ(refreshes, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_EQ(run.monitor.FramesPresented(), 6u);
  EXPECT_EQ(run.clockNs, 164 * kMs) << "the waits end on their deadlines";
}

TEST(Monitor, OnlyAChangedPictureIsPresented) {
  Program run;
  FullBlockInColour15(run.pc);
  run.Wait(50);  // refreshes 0-3: one frame
  run.Wait(50);  // the same state again: none
  SetGrey(run.pc, 200, 10);  // a register no text colour shows
  run.Wait(50);
  run.pc.MemWrite(machine::Machine::kTextBase + 2, 'A');  // a character in black on black
  run.pc.MemWrite(machine::Machine::kTextBase + 2 + 1, 0x00);
  run.Wait(50);
  EXPECT_EQ(run.frames.size(), 1u);
  SetGrey(run.pc, 63, 21);
  run.Wait(50);
  ASSERT_EQ(run.frames.size(), 2u);
  EXPECT_EQ(At(run.frames[1].picture, 4, 4).r, 85);
  EXPECT_EQ(run.frames[1].refresh, 14) << "the refresh that starts at 200 ms";
}

TEST(Monitor, TheFrameIsTheRenderersPictureOfTheSameState) {
  Program run;
  for (int n = 0; n < 2000; ++n) {
    run.pc.MemWrite(machine::Machine::kTextBase + 2 * n, static_cast<std::uint8_t>(n * 7));
    run.pc.MemWrite(machine::Machine::kTextBase + 2 * n + 1, static_cast<std::uint8_t>(n * 13));
  }
  run.pc.SetCursorVisible(false);
  run.Wait(10);
  ASSERT_EQ(run.frames.size(), 1u);
  std::vector<std::uint8_t> cells(4000), font(8192);
  for (int i = 0; i < 4000; ++i) cells[i] = run.pc.planes().Read(i % 2, i - i % 2);
  for (int i = 0; i < 8192; ++i) font[i] = run.pc.planes().Read(2, i);
  render::TextState st;
  st.cells = cells.data();
  st.font = font.data();
  st.attributePalette = run.pc.attribute().Palette().data();
  st.dac = run.pc.dac().Registers().data();
  EXPECT_TRUE(run.frames[0].picture == render::RenderRgb(st));
}

// Waiting for a key with the cursor at column 3, row 2 (a light grey blank):
// the cursor lights scan lines 13-14 of its cell at refreshes 0-7, 16-23 ...
TEST(Monitor, TheCursorBlinksWhileNothingElseChanges) {
  Program run;
  run.pc.SetCursorColumn(2);
  run.pc.SetCursorRow(1);
  const int x = 2 * 9, y = 16;
  std::int64_t stopAt = RefreshStartNs(40);
  ShowUntil(
      run.monitor, run.pc, 0, kNever,
      [&](std::int64_t ns) {
        if (ns == kNever || ns >= stopAt) return false;  // a key came
        run.clockNs = ns;
        return true;
      },
      [&](const Picture& p) { run.frames.push_back({RefreshAt(run.clockNs), p}); });
  std::vector<std::int64_t> refreshes;
  for (const auto& f : run.frames) refreshes.push_back(f.refresh);
  EXPECT_EQ(refreshes, (std::vector<std::int64_t>{0, 8, 16, 24, 32}));
  const Pixel grey{170, 170, 170}, black{0, 0, 0};
  for (const auto& f : run.frames) {
    const Pixel lit = f.refresh % 16 < 8 ? grey : black;
    for (int dx = 0; dx < 9; ++dx) {
      EXPECT_EQ(At(f.picture, x + dx, y + 12), black) << f.refresh;
      EXPECT_EQ(At(f.picture, x + dx, y + 13), lit) << f.refresh;
      EXPECT_EQ(At(f.picture, x + dx, y + 14), lit) << f.refresh;
      EXPECT_EQ(At(f.picture, x + dx, y + 15), black) << f.refresh;
    }
    EXPECT_EQ(At(f.picture, x + 9, y + 13), black) << "the next cell";
  }
}

TEST(Monitor, ACursorOnAnInvisibleCellOrHiddenAddsNoFrames) {
  for (const bool hidden : {false, true}) {
    Program run;
    run.pc.MemWrite(machine::Machine::kTextBase + 1, 0x00);  // black on black under the cursor at 1,1
    run.pc.SetCursorVisible(!hidden);
    run.Wait(1000);
    EXPECT_EQ(run.frames.size(), 1u) << (hidden ? "hidden" : "black on black");
  }
}

}  // namespace
