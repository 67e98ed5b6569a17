#pragma once
// A timeline as an animated GIF. GIF counts delays in hundredths of a second,
// and viewers stretch a frame of less than two hundredths to a tenth of a
// second, so frame boundaries are put at the run's own times rounded to 10 ms
// (the rounding never adds up) and a state too short for a frame of its own
// shares one with its neighbours, showing whichever of them was held longest.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/pictures/timeline.h"

namespace pictures {

struct GifFrame {
  std::size_t state;   // index into the timeline's states
  unsigned delayCs;    // hundredths of a second
};

// The frames for states held holdsMs[0], holdsMs[1], ...; their delays add up
// to the whole run rounded to 10 ms.
std::vector<GifFrame> PlanGifFrames(const std::vector<std::uint64_t>& holdsMs);

struct GifOptions {
  // After the run the last state stays on the screen. With loopHoldMs 0 the
  // animation plays once and stops on it; otherwise it is held that long and
  // the animation starts over, for ever.
  unsigned loopHoldMs = 0;
};

// The timeline's states, then the screen after the run (`end`), as one GIF.
// False when the file cannot be written.
bool WriteGif(const std::string& path, const Timeline& timeline, const monitor::Snapshot& end,
              const GifOptions& options = {});

}  // namespace pictures
