// Video read back by ffprobe and decoded by ffmpeg: the size, the rate and
// the length are what the run asks for, and a decoded frame is the
// renderer's picture of its refresh, dot for dot from the lossless WebM and
// within H.264's loss from the MP4.
#include <gtest/gtest.h>

#include <cmath>

#include "monitor/refresh.h"
#include "tests/support/temp_dir.h"
#include "tools/share/tests/share_test_support.h"

namespace sharetest {
namespace {

constexpr int kWidth = 1440, kHeight = 1080;
constexpr std::int64_t kClipMs = 2500;

// The card's picture with each dot 2 pixels wide and 2.7 lines high: each
// pixel shows the dot under its centre, so line y the card's line
// (y + 1/2) * 400 / 1080.
std::vector<std::uint8_t> Scaled(const std::vector<std::uint8_t>& card) {
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(kWidth) * kHeight * 3);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
      for (int k = 0; k < 3; ++k) out.push_back(card[(static_cast<std::size_t>((2 * y + 1) * 400 / 2160) * 720 + x / 2) * 3 + k]);
  return out;
}

struct Case {
  const char* format;
  const char* codec;
  double meanError;  // the mean difference of a colour channel the codec may leave
};
// Named in the test list by its case, not its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.format; }


class VideoTest : public ::testing::TestWithParam<Case> {};

TEST_P(VideoTest, IsTheRunAt70FramesASecondAsTheRendererDrewIt) {
  const Case c = GetParam();
  testsupport::TempDir dir;
  const std::string file = (dir.path / (std::string("clip.") + c.format)).string();
  const Result r = Share(std::string(c.format) + " loader --until " + std::to_string(kClipMs) + " --out " + file);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::int64_t frames = kClipMs * monitor::kRefreshHz / 1000;  // 175

  const Result probe = RunShell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                           "stream=codec_name,width,height,sample_aspect_ratio,r_frame_rate,avg_frame_rate,"
                           "nb_read_frames:format=duration -of default=noprint_wrappers=1 " + file);
  ASSERT_EQ(probe.status, 0) << probe.err;
  EXPECT_EQ(probe.out, std::string("codec_name=") + c.codec +
                           "\nwidth=1440\nheight=1080\nsample_aspect_ratio=1:1\nr_frame_rate=70/1\n"
                           "avg_frame_rate=70/1\nnb_read_frames=" + std::to_string(frames) + "\nduration=2.500000\n");

  // Frames in the fade-in, the title in the loader's font and the last.
  const ExpectedRun expected = RunExpected("loader", {});
  const std::vector<std::int64_t> chosen = {0, 40, 61, 100, 150, frames - 1};
  std::string select;
  for (const std::int64_t n : chosen) select += (select.empty() ? "" : "+") + std::string("eq(n\\,") + std::to_string(n) + ")";
  const Result decoded = RunShell("cd " + dir.path.string() + " && ffmpeg -v error -i " + file + " -vf \"select=" + select +
                             "\" -vsync passthrough -pix_fmt rgb24 frame%d.png");
  ASSERT_EQ(decoded.status, 0) << decoded.err;
  for (std::size_t i = 0; i < chosen.size(); ++i) {
    const Image image = ReadPng((dir.path / ("frame" + std::to_string(i + 1) + ".png")).string());
    ASSERT_EQ(image.width, kWidth);
    ASSERT_EQ(image.height, kHeight);
    const std::vector<std::uint8_t> want = Scaled(expected.PictureAt(chosen[i]));
    double sum = 0;
    for (std::size_t k = 0; k < want.size(); ++k) sum += std::abs(int{image.rgb[k]} - int{want[k]});
    const double mean = sum / static_cast<double>(want.size());
    if (c.meanError == 0) {
      EXPECT_TRUE(image.rgb == want) << "frame " << chosen[i] << " differs, by " << mean << " on average";
    } else {
      EXPECT_LT(mean, c.meanError) << "frame " << chosen[i];
    }
    // Against the picture of another moment the difference is plain.
    if (i > 0) {
      const std::vector<std::uint8_t> other = Scaled(expected.PictureAt(chosen[i - 1]));
      if (other != want) {
        double off = 0;
        for (std::size_t k = 0; k < want.size(); ++k) off += std::abs(int{image.rgb[k]} - int{other[k]});
        EXPECT_GT(off / static_cast<double>(want.size()), mean) << "frame " << chosen[i];
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, VideoTest,
                         ::testing::Values(Case{"webm", "vp9", 0}, Case{"mp4", "h264", 1.5}),
                         [](const auto& info) { return std::string(info.param.format); });

}  // namespace
}  // namespace sharetest
