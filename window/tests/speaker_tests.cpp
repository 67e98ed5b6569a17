// The bell through SDL's audio: its disk driver writes what would have gone
// to the sound card into a file, which is read back as samples.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <SDL.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/temp_dir.h"
#include "window/speaker.h"

namespace {

std::vector<std::int16_t> Samples(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<std::int16_t> samples(bytes.size() / 2);
  // Empty until the driver's first write, and memcpy takes no null pointer.
  if (!samples.empty()) std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

// Timer 2 at the BIOS's bell divisor 533h: 1193182 / 1331 = 896.5 Hz, a
// square wave, for 150 ms: 6615 samples at 44.1 kHz, a sign change every
// 24.6 samples.
TEST(WindowSpeaker, TheBellIsTheSpeakersSquareWave) {
  const testsupport::TempDir folder;
  const std::string path = (folder.path / "speaker.raw").string();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", path.c_str(), 1);
  std::vector<std::int16_t> samples;
  {
    window::Speaker speaker;
    speaker.Beep();
    speaker.Beep();  // rung again while it sounds: the same beep goes on
    // The disk driver takes the samples at the sound card's pace: wait until
    // the beep is followed by silence.
    for (int tries = 0; tries < 200; ++tries) {
      SDL_Delay(50);
      samples = Samples(path);
      std::size_t silentAtEnd = 0;
      while (silentAtEnd < samples.size() && samples[samples.size() - 1 - silentAtEnd] == 0) ++silentAtEnd;
      if (silentAtEnd < samples.size() && silentAtEnd > 4410) break;
    }
  }
  std::filesystem::remove(path);
  std::size_t first = 0;
  while (first < samples.size() && samples[first] == 0) ++first;
  std::size_t last = samples.size();
  while (last > first && samples[last - 1] == 0) --last;
  ASSERT_LT(first, last) << "no sound";
  EXPECT_NEAR(static_cast<double>(last - first), 6615.0, 50.0) << "150 ms at 44.1 kHz, once";
  int changes = 0;
  for (std::size_t i = first; i + 1 < last; ++i) {
    EXPECT_EQ(std::abs(samples[i]), std::abs(samples[first])) << "a square wave, at " << i;
    changes += (samples[i] < 0) != (samples[i + 1] < 0);
  }
  const double hz = changes / 2.0 / ((last - first) / 44100.0);
  EXPECT_NEAR(hz, 896.5, 9.0);
}

}  // namespace
