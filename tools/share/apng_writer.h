#pragma once
// A recording as an animated PNG of 720x400: every picture the monitor
// showed, each for exactly the refreshes it lasted, as a delay of n/70 of a
// second. A frame after the first holds only the rectangle that changed,
// drawn over the picture before. The file is written at End.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/share/output_file.h"
#include "tools/share/recording.h"

namespace share {

class ApngWriter : public FrameSink {
 public:
  // `loop`: play for ever; otherwise once, stopping on the last picture.
  // The file is made (under a scratch name) at once: an unwritable place
  // is known before the run.
  ApngWriter(const std::string& path, bool loop);

  void Frame(std::int64_t n, const monitor::Picture& picture, const machine::Machine& pc) override;
  void End(std::int64_t endRefresh) override;

  // The frames written, for the report.
  std::size_t Frames() const { return frames_; }

 private:
  void Flush(std::int64_t untilRefresh);
  void Chunk(const char type[4], const std::string& data);

  std::unique_ptr<OutputFile> out_;
  bool loop_;
  monitor::Picture shown_;    // the picture of the frame before `pending_`
  monitor::Picture pending_;  // the frame waiting to learn its length
  std::int64_t pendingFrom_ = -1;
  std::string body_;          // the chunks after acTL
  std::uint32_t sequence_ = 0;
  std::size_t frames_ = 0;
};

}  // namespace share
