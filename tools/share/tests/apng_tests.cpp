// The animated PNG read back by apngdis, which writes every frame as the
// viewer composes it and each frame's delay: the delays must add up to the
// run's time and every frame must be the renderer's picture of the moment.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>

#include "monitor/refresh.h"
#include "tests/support/temp_dir.h"
#include "tools/share/tests/share_test_support.h"

namespace sharetest {
namespace {

struct ApngFrame {
  std::int64_t first = 0;  // the refresh it starts at
  std::int64_t refreshes = 0;
  std::string png;
};

// apngdis's frames, each delay turned into refreshes (it must be a whole number of them).
std::vector<ApngFrame> Disassemble(const testsupport::TempDir& dir, const std::string& file) {
  const Result r = RunShell("cd " + dir.path.string() + " && apngdis " + file + " frame");
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::vector<ApngFrame> frames;
  std::int64_t at = 0;
  for (int i = 1;; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%03d", i);
    std::ifstream txt(dir.path / (std::string(name) + ".txt"));
    if (!txt) break;
    std::string line;
    std::getline(txt, line);
    long num = 0, den = 1;
    EXPECT_EQ(std::sscanf(line.c_str(), "delay=%ld/%ld", &num, &den), 2) << line;
    EXPECT_EQ(num * monitor::kRefreshHz % den, 0) << name << ": " << line << " is no whole number of refreshes";
    const std::int64_t refreshes = num * monitor::kRefreshHz / den;
    frames.push_back({at, refreshes, (dir.path / (std::string(name) + ".png")).string()});
    at += refreshes;
  }
  return frames;
}

struct Case {
  const char* name;
  const char* program;
  bool scripted;  // the appgen session, played once; the loader loops
};
// Named in the test list by its case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }


// acTL's frame count and plays (0: for ever), read from the file's bytes.
std::pair<std::uint32_t, std::uint32_t> AnimationControl(const std::string& bytes) {
  const std::size_t at = bytes.find("acTL");
  EXPECT_NE(at, std::string::npos);
  if (at == std::string::npos || at + 12 > bytes.size()) return {0, 0};
  auto be32 = [&](std::size_t p) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | static_cast<std::uint8_t>(bytes[p + i]);
    return v;
  };
  return {be32(at + 4), be32(at + 8)};
}

class ApngTest : public ::testing::TestWithParam<Case> {};

TEST_P(ApngTest, FramesAreTheRenderersPicturesForTheRefreshesTheyLasted) {
  const Case c = GetParam();
  testsupport::TempDir dir;
  std::string arguments = std::string("apng ") + c.program + " --hold " + std::to_string(kHoldMs) + " --out " +
                          (dir.path / "run.png").string();
  ExpectedRun expected;
  if (c.scripted) {
    arguments += " --keys " + dir.Write("session.keys", kAppgenScript);
    expected = RunExpected(c.program, AppgenKeys(), kAppgenStopMs);
  } else {
    arguments += " --loop";
    expected = RunExpected(c.program, {});
  }
  const Result r = Share(arguments);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<ApngFrame> frames = Disassemble(dir, "run.png");
  ASSERT_GT(frames.size(), 10u);
  const auto [count, plays] = AnimationControl(dir.Read("run.png"));
  EXPECT_EQ(count, frames.size());
  EXPECT_EQ(plays, c.scripted ? 1u : 0u);

  // The delays add up to the run and the hold, in whole refreshes.
  const std::int64_t total = frames.back().first + frames.back().refreshes;
  EXPECT_EQ(total, RefreshesBefore(expected.endNs + kHoldMs * 1'000'000LL));

  // Every frame against the renderer: its first and last refresh, and the
  // first refresh after it must show something else.
  std::size_t checked = 0;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const ApngFrame& f = frames[i];
    ASSERT_GT(f.refreshes, 0) << i;
    const Image image = ReadPng(f.png);
    ASSERT_EQ(image.width, 720);
    ASSERT_EQ(image.height, 400);
    for (const std::int64_t n : {f.first, f.first + f.refreshes - 1}) {
      ASSERT_TRUE(image.rgb == expected.PictureAt(n)) << "frame " << i + 1 << " at refresh " << n;
      ++checked;
    }
    if (i + 1 < frames.size()) {
      ASSERT_FALSE(image.rgb == expected.PictureAt(f.first + f.refreshes)) << "frame " << i + 1 << " lasts too little";
    }
  }
  EXPECT_EQ(checked, 2 * frames.size());
}

INSTANTIATE_TEST_SUITE_P(Runs, ApngTest,
                         ::testing::Values(Case{"Loader", "loader", false}, Case{"AppgenSession", "appgen", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sharetest
