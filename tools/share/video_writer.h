#pragma once
// A recording as video through ffmpeg's libraries: WebM with VP9 in RGB
// planes, lossless, or MP4 with H.264 in 4:2:0 (what every player takes).
// 1440x1080, a 4:3 picture of square pixels: each dot of the card's 720x400
// is 2 pixels wide and 2 or 3 lines high (the dot under each pixel's
// centre), sharp, no blending. Constant 70
// frames a second, one a refresh, so the video lasts the recording's
// refreshes exactly.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/share/recording.h"

namespace share {

enum class VideoKind { kWebm, kMp4 };

class VideoWriter : public FrameSink {
 public:
  // The file is made under a scratch name, and the encoder opened, at once;
  // throws std::runtime_error when either cannot be.
  VideoWriter(const std::string& path, VideoKind kind);
  ~VideoWriter() override;

  void Frame(std::int64_t n, const monitor::Picture& picture, const machine::Machine& pc) override;
  void End(std::int64_t endRefresh) override;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

constexpr int kVideoWidth = 1440;
constexpr int kVideoHeight = 1080;

// The card's 720x400 RGB picture at 1440x1080 as the video shows it.
std::vector<std::uint8_t> VideoPicture(const monitor::Picture& picture);

}  // namespace share
