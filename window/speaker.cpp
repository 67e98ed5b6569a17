/*
 * Queues a short square wave on an SDL audio device that is opened at the first beep and kept
 * until destruction. The first attempt is remembered, so after a failed open later beeps return at
 * once without retrying.
 */
#include "window/speaker.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace window {
namespace {
constexpr double kPitHz = 1193182.0;
constexpr int kBellDivisor = 0x533;
constexpr int kBeepMs = 150;
constexpr std::int16_t kLevel = 6000;  // a speaker's click, not full scale
}  // namespace

Speaker::~Speaker() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (tried_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Speaker::Open() {
  if (tried_) return device_ != 0;
  tried_ = true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = 44100;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) return false;
  rate_ = have.freq;
  // SDL opens a device paused; until this call, queued samples would neither play nor drain.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Speaker::Beep() {
  if (!Open()) return;
  // A bell rung while one still sounds is heard as the one going on.
  if (SDL_GetQueuedAudioSize(device_) > 0) return;
  // At 44100 Hz this is 44100 * 1331 / 1193182, about 49.2 samples; kept fractional, since
  // rounding would shift the pitch.
  const double period = rate_ * kBellDivisor / kPitHz;  // samples per cycle
  std::vector<std::int16_t> samples(static_cast<std::size_t>(rate_) * kBeepMs / 1000);
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double phase = static_cast<double>(i) / period;
    samples[i] = (phase - static_cast<long>(phase)) < 0.5 ? kLevel : -kLevel;
  }
  SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size() * sizeof samples[0]));
}

}  // namespace window
